#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "xml/document.hpp"

namespace tavix::text {

/// A new document whose root is an empty run with the attributes and properties of `template_`.
Document run_shell(const Document& doc, std::optional<NodeId> template_);

/// Appends to `run` a Word element, such as `w:t`, that holds `text` and preserves its white space.
void add_text_element(Document& doc, NodeId run, std::string_view local, std::string_view text);

/// A new document whose root is a run that shows `text`, with the attributes and properties of `template_`.
/// A tab becomes `w:tab` and a vertical tab `w:br`. Refuses line ends, and characters that XML forbids.
Document run_text(const Document& doc, std::optional<NodeId> template_, std::string_view text);

/// `run_text` without a template.
Document run_text(std::string_view text);

/// The pieces of `text` between its newlines: always one more than there are newlines.
std::vector<std::string_view> split_lines(std::string_view text);

/// Splits `run` after `length` code points and returns the second half, which keeps the run's formatting.
/// Requires 0 < length < the run's length.
NodeId split_run(Document& doc, NodeId run, std::size_t length);

}  // namespace tavix::text
