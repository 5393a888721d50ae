#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "comments/comments.hpp"
#include "comments/roots.hpp"

/// Follows the links from a comment to its records and to its parent. A link that is ambiguous, or that a
/// part of the package calls for and lacks, is `Invalid`; the message calls the comment `subject`.
namespace tavix::comments {

/// The key through which records reach a comment; empty when it has none yet. Throws `Unsupported` for a
/// comment without a paragraph.
std::string linkage_key(Roots& roots, const Comment& comment);

/// Gives a comment its first key.
void give_key(const Comment& comment, std::string_view key);

/// Throws what `give_key` would, and what adding `then_added` to the root of the comment's part after it
/// would, for an edit that changes another tree first.
void check_key_can_be_given(const Comment& comment, std::string_view key, const Document& then_added);

/// Refuses to give a comment its first key when that would leave the key without its durable id.
void check_key_can_be_added(const Roots& roots, std::string_view subject);

/// The comment's `w15:commentEx`, which it need not have.
std::optional<NodeId> extended_record(Roots& roots, const Comment& comment);

/// The `w16cid:commentId` of a key. None only when the package has no such part.
std::optional<NodeId> id_record(Roots& roots, std::string_view key, std::string_view subject);

/// The durable id in a result of `id_record`. Empty when there is none.
std::string durable_id(const Roots& roots, std::optional<NodeId> record);

/// The `w16cex:commentExtensible` of a durable id. None only when the package has no such part.
std::optional<NodeId> extensible_record(Roots& roots, std::string_view durable, std::string_view subject);

std::optional<Comment> parent_of(Roots& roots, const Comment& comment);

}  // namespace tavix::comments
