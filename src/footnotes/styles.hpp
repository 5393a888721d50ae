#pragma once

#include <string_view>

#include "definitions/additions.hpp"

namespace tavix::footnotes {

inline constexpr std::string_view text_style = "FootnoteText";
inline constexpr std::string_view reference_style = "FootnoteReference";

/// The paragraph property of notes and separators: what stands between "<w:" and "/>".
inline constexpr std::string_view single_spacing = R"(spacing w:after="0" w:line="240" w:lineRule="auto")";

/// Plans those of the two styles that the package lacks. One that it has stays as it is, whatever its kind.
void plan_styles(PackageData& data, definitions::Additions& additions);

}  // namespace tavix::footnotes
