#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "comments/part_index.hpp"
#include "platform/containers.hpp"
#include "platform/integers.hpp"
#include "platform/number_set.hpp"
#include "xml/xml.hpp"

/// What identifies a comment. Its anchors name it by its id. Its records name it by its key, the
/// `w14:paraId` of its last paragraph, and then by a durable id; these two are hexadecimal.
namespace tavix::comments {

/// Throws `Invalid` when the `w:id` of `comment` is missing or no integer.
std::int64_t comment_id(const Document& doc, NodeId comment);

/// The last paragraph at any depth.
std::optional<NodeId> last_paragraph(const Document& doc, NodeId comment);

/// As written. Empty when the comment has none.
std::string key_of(const Document& doc, NodeId comment);

/// Sets the `w14:paraId` of a paragraph, and lets readers that do not know the attribute ignore it.
void set_paragraph_id(Document& doc, NodeId paragraph, std::string_view value);

/// The value of an id that is in use. Throws `Invalid` when it is no decimal number.
std::int64_t linkage_id(std::string_view text);

/// The paragraph ids or the durable ids that the comment parts use, and those drawn since.
class HexadecimalIds {
 public:
  HexadecimalIds(const std::array<std::optional<Xml>, 4>& trees, Pool pool) : trees_(trees), pool_(pool) {}

  /// The smallest free id, as it is written. Throws `Invalid` when one in use is malformed.
  std::string draw();

 private:
  std::array<std::optional<Xml>, 4> trees_;
  Pool pool_;
  NumberSet drawn_;
};

/// Elements by a key or durable id, whatever the case of its letters. An empty one matches nothing.
class Index {
 public:
  void add(std::string_view value, NodeId id);

  /// In the order in which they were added.
  std::span<const NodeId> all(std::string_view value) const;

  /// Throws `Invalid`, calling the value `label`, when several elements have it.
  std::optional<NodeId> only(std::string_view value, std::string_view label) const;

  /// Throws the same error when any value is not unique.
  void check_unique(std::string_view label) const;

 private:
  StringMap<std::vector<NodeId>> elements_;
};

}  // namespace tavix::comments
