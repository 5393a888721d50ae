#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/bytes.hpp"
#include "xml/document.hpp"

/// The markup of footnotes, each piece as the root of a new document.
namespace tavix::footnotes {

/// The note that draws the line above the notes of a page. `kind` is its `w:type`.
Document separator_note(std::string_view kind, std::int64_t number);

/// A note without a number, which holds the root of each of `blocks`. It opens with a paragraph, a new one if
/// need be, that starts with the note's mark. A paragraph that has no style gets that of footnotes.
Document regular_note(std::span<const Bytes> blocks);

/// The run that stands for a note in the text.
Document reference_run(std::int64_t number);

}  // namespace tavix::footnotes
