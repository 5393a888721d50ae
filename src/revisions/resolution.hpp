#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "revisions/checker.hpp"
#include "text/story.hpp"

/// Accepts and rejects tracked changes. Content that stays keeps its node ids.
namespace tavix::revisions {

enum class Verdict : std::uint8_t { accept, reject };

/// Resolves revisions that were checked in the tree as it stands, given in document order. Takes linear time
/// however many of them share a paragraph or join paragraphs into one.
void checked_apply(Document& doc, std::span<const Checked> revisions, Verdict verdict);

/// Checks and resolves one revision, in a transaction of its own.
void apply(const Xml& xml, NodeId id, Verdict verdict);

/// Resolves every revision of a story and returns their number. If one is refused, nothing is changed.
std::size_t apply_all(const text::Story& story, Verdict verdict);

}  // namespace tavix::revisions
