#include "footnotes/styles.hpp"

#include <fmt/core.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "definitions/parts.hpp"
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

void plan_style(PackageData& data, definitions::Additions& additions, const StyleDefinition& style) {
  if (definitions::has_style(data, style.id)) return;
  const auto base = definitions::has_style(data, style.base) ? std::optional(style.base) : std::nullopt;
  additions.plan(definitions::styles_part,
                 definitions::new_style(data, style.id, style.name, style.kind, base,
                                        fragments(style.paragraph), fragments(style.run)));
}

}  // namespace

void plan_styles(PackageData& data, definitions::Additions& additions) {
  plan_style(data, additions,
             {.id = text_style,
              .name = "footnote text",
              .kind = "paragraph",
              .base = "Normal",
              .paragraph = {single_spacing},
              .run = {R"(sz w:val="20")", R"(szCs w:val="20")"}});
  plan_style(data, additions,
             {.id = reference_style,
              .name = "footnote reference",
              .kind = "character",
              .base = "DefaultParagraphFont",
              .paragraph = {},
              .run = {R"(vertAlign w:val="superscript")"}});
}

}  // namespace tavix::footnotes
