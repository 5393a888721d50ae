#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/package.hpp"
#include "platform/bytes.hpp"
#include "xml/xml.hpp"

/// The styles of a package. Only `style_add` creates the styles part. Everything here takes its own locks.
namespace tavix::definitions {

/// A handle to one `w:style`. It reads the markup afresh on every call, and throws `Stale` once that is gone.
struct Style {
  std::optional<std::string> id() const;

  /// The style's `w:type`; "paragraph" when it has none.
  std::string kind() const;

  /// The display name.
  std::optional<std::string> name() const;

  /// Gives this style to a paragraph, run or table, as its kind requires, in any part of its package.
  void apply(const Xml& tree, NodeId target) const;

  Package package;
  Xml xml;  ///< The styles part.
  NodeId node_id;
};

/// Adds a custom style of the kind "paragraph", "character" or "table", named by its id unless it has a
/// `display_name`. Each item of `paragraph` and `run` is an XML document whose root goes, unchecked and in
/// the order given, into the style's `w:pPr` or `w:rPr`. A refused request creates no part.
Style style_add(const Package& package, std::string_view style_id,
                std::optional<std::string_view> display_name, std::string_view kind,
                std::optional<std::string_view> based_on, const std::vector<Bytes>& paragraph,
                const std::vector<Bytes>& run);

/// Checks and builds the `w:style` that `style_add` would add, and changes nothing.
Document new_style(PackageData& data, std::string_view style_id, std::optional<std::string_view> display_name,
                   std::string_view kind, std::optional<std::string_view> based_on,
                   const std::vector<Bytes>& paragraph, const std::vector<Bytes>& run);

/// Throws `Invalid` when several styles have that id.
bool has_style(PackageData& data, std::string_view style_id);

/// The style with that id. Throws `Missing` when there is none, and `Invalid` when there are several.
Style style_get(const Package& package, std::string_view style_id);

/// The style with that display name, and of that kind if given. Throws `Invalid` when there are several.
std::optional<Style> style_find(const Package& package, std::string_view display_name,
                                std::optional<std::string_view> kind);

/// Every style, in document order.
std::vector<Style> style_items(const Package& package);

}  // namespace tavix::definitions
