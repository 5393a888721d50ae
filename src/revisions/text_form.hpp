#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "xml/document.hpp"

/// The text and field code of a run go by other element names inside a tracked deletion.
namespace tavix::revisions {

enum class TextForm : std::uint8_t {
  inserted,  ///< `w:t` and `w:instrText`, as in untracked runs.
  deleted,   ///< `w:delText` and `w:delInstrText`.
};

/// The form of a Word element of that name, when it holds text or field code.
std::optional<TextForm> text_form(std::string_view local) noexcept;

/// Puts the children of `runs` into that form. Nodes that hold no text are passed over.
void rename_text(Document& doc, std::span<const NodeId> runs, TextForm form);

}  // namespace tavix::revisions
