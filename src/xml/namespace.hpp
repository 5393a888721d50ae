#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

/// The namespace names that the code knows by heart, each under its customary prefix.
namespace tavix::ns {

// NOLINTNEXTLINE(readability-redundant-string-init): its data is not null.
inline constexpr std::string_view none = "";
inline constexpr std::string_view xml = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view xmlns = "http://www.w3.org/2000/xmlns/";
inline constexpr std::string_view xsd = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view xsi = "http://www.w3.org/2001/XMLSchema-instance";

inline constexpr std::string_view content_types =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view relationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view mc = "http://schemas.openxmlformats.org/markup-compatibility/2006";
inline constexpr std::string_view r = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

inline constexpr std::string_view w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view w14 = "http://schemas.microsoft.com/office/word/2010/wordml";
inline constexpr std::string_view w15 = "http://schemas.microsoft.com/office/word/2012/wordml";
inline constexpr std::string_view w16cid = "http://schemas.microsoft.com/office/word/2016/wordml/cid";
inline constexpr std::string_view w16cex = "http://schemas.microsoft.com/office/word/2018/wordml/cex";

inline constexpr std::string_view a = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view pic = "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view wp =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view o = "urn:schemas-microsoft-com:office:office";
inline constexpr std::string_view v = "urn:schemas-microsoft-com:vml";

/// How every namespace name of the Strict dialect begins, and its counterpart of `r`.
inline constexpr std::string_view strict_prefix = "http://purl.oclc.org/ooxml/";
inline constexpr std::string_view strict_r = "http://purl.oclc.org/ooxml/officeDocument/relationships";

/// Names in these namespaces point at the constants above, so that recognising one compares two addresses.
inline constexpr std::array interned = {w,   w14,    r,      xml,           mc,           wp, a, pic, o, v,
                                        w15, w16cid, w16cex, content_types, relationships};

/// The one of `interned` that reads like `uri`, if there is one.
constexpr std::optional<std::string_view> find_interned(std::string_view uri) noexcept {
  const auto* found = std::ranges::find(interned, uri);
  return found == interned.end() ? std::nullopt : std::optional(*found);
}

/// Equality of namespace names, which for interned ones is decided without reading them.
constexpr bool same(std::string_view left, std::string_view right) noexcept {
  return left.size() == right.size() && (left.data() == right.data() || left == right);
}

}  // namespace tavix::ns
