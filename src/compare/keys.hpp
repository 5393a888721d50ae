#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "compare/links.hpp"
#include "platform/containers.hpp"
#include "xml/document.hpp"
#include "xml/namespace_set.hpp"

namespace tavix::compare {

/// An exact encoding of markup, which outlives its document. It leaves out node ids, the prefixes of names,
/// the order of attributes and the indentation within Word elements; the bindings in scope count.
using Key = std::string;

/// Local names of the Word children that a key leaves out. Deeper elements of those names count.
using Skip = std::span<const std::string_view>;

/// Whether a key sees the revision-save, paragraph and text ids that an editor stamps on what it saves.
enum class SaveIds : std::uint8_t { count, ignore };

struct KeyOptions {
  Skip skip{};
  SaveIds save_ids = SaveIds::count;
  /// When given, a hyperlink is known by its target, not by its relationship id.
  const Links* links = nullptr;
};

/// Makes keys for any number of documents. Only keys of one maker can be compared: it numbers namespaces and
/// sets of bindings, which would otherwise be most of every key.
class Keys {
 public:
  /// Of a whole subtree.
  Key key(const Document& doc, NodeId element, const KeyOptions& options = {});

  /// Of the attributes of an element, less its save ids.
  Key attrs(const Document& doc, NodeId element);

  /// Of the content of the first Word child of that name, such as "rPr". An absent one equals an empty one.
  Key props(const Document& doc, NodeId parent, std::string_view local, Skip skip = {});

  /// Of one child of a body or a cell. A paragraph is known by its text alone.
  Key block(const Document& doc, NodeId element, const Links& links);

 private:
  class Writer;

  std::size_t namespace_number(const xml::Binding& binding);
  std::size_t scope_number(const xml::Bindings& scope);

  std::unordered_map<xml::Binding, std::size_t, xml::NamespaceHash, xml::SameNamespace> namespaces_;
  StringMap<std::size_t> scopes_;
  /// By `Bindings::identity`. Holding each list keeps another from taking its identity.
  std::unordered_map<const void*, std::pair<xml::Bindings, std::size_t>> known_scopes_;
};

/// The value of a Word attribute. Empty when there is none, and for anything but a live element.
std::string_view attribute(const Document& doc, NodeId id, std::string_view local) noexcept;

}  // namespace tavix::compare
