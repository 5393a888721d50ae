#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/bytes.hpp"
#include "xml/document.hpp"

/// The markup of footnotes, each piece as the root of a new document.
namespace tavix::footnotes {

/// The note that draws the line above the notes of a page. `kind` is its `w:type`.
Document separator_note(std::string_view kind, std::int64_t number);

/// The blocks of a new note, which open with a paragraph: an empty one if the first of `blocks` is none.
std::vector<Document> parse_blocks(std::span<const Bytes> blocks);

/// A note that holds the root of each of `blocks`, the first of which is a paragraph and gets the note's
/// mark. A paragraph that has no style gets that of footnotes.
Document regular_note(std::int64_t number, std::span<const Document> blocks);

/// The run that stands for a note in the text.
Document reference_run(std::int64_t number);

}  // namespace tavix::footnotes
