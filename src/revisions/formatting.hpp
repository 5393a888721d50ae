#pragma once

#include <optional>
#include <string_view>

#include "platform/bytes.hpp"
#include "revisions/metadata.hpp"
#include "text/story.hpp"

namespace tavix::revisions {

/// Gives a run or a paragraph of `story` the root of `properties`, a `w:rPr` or `w:pPr`, and records those it
/// had in a `w:rPrChange` or `w:pPrChange`, which it returns. A paragraph keeps the properties of its mark
/// and its section. Refuses a target whose properties hold a revision already; a refusal changes nothing.
/// Reads only the target, its paragraph and their ancestors.
NodeId format(Document& doc, NodeId story, NodeId target, const Document& properties, Metadata& metadata);

/// `format` with properties given as XML, in a transaction of its own.
NodeId format_xml(const text::Story& story, NodeId target, ByteView properties, std::string_view author,
                  std::optional<std::string_view> date);

}  // namespace tavix::revisions
