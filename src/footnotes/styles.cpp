#include "footnotes/styles.hpp"

#include <fmt/core.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "definitions/styles.hpp"

namespace tavix::footnotes {
namespace {

/// Each is an empty Word element, given as what stands between "<w:" and "/>".
using Properties = std::initializer_list<std::string_view>;

struct StyleDefinition {
  std::string_view id;
  std::string_view name;
  std::string_view kind;
  std::string_view base;  ///< Used only if the package has it.
  Properties paragraph;
  Properties run;
};

std::vector<Bytes> fragments(Properties properties) {
  std::vector<Bytes> documents;
  for (const std::string_view property : properties) {
    documents.emplace_back(fmt::format(R"(<w:{} xmlns:w="{}"/>)", property, ns::w));
  }
  return documents;
}

void ensure_style(const Package& package, const StyleDefinition& style) {
  if (definitions::style_with_id(package, style.id)) return;
  const auto base =
      definitions::style_with_id(package, style.base) ? std::optional(style.base) : std::nullopt;
  definitions::style_add(package, style.id, style.name, style.kind, base, fragments(style.paragraph),
                         fragments(style.run));
}

}  // namespace

void ensure_styles(const Package& package) {
  ensure_style(package, {.id = text_style,
                         .name = "footnote text",
                         .kind = "paragraph",
                         .base = "Normal",
                         .paragraph = {single_spacing},
                         .run = {R"(sz w:val="20")", R"(szCs w:val="20")"}});
  ensure_style(package, {.id = reference_style,
                         .name = "footnote reference",
                         .kind = "character",
                         .base = "DefaultParagraphFont",
                         .paragraph = {},
                         .run = {R"(vertAlign w:val="superscript")"}});
}

}  // namespace tavix::footnotes
