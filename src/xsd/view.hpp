#pragma once

#include <libxml/tree.h>

#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xml/node.hpp"
#include "xsd/owned.hpp"
#include "xsd/serialized_length.hpp"

namespace tavix::xsd {

/// The tree that libxml2 validates, built in document order. It is the tree that libxml2 would read from the
/// serialised view: each element declares the bindings that its parent lacks, adjacent texts are one node and
/// empty ones none, and comments and processing instructions stay, since they divide texts. A tree whose text
/// the serialiser would refuse is refused as it would be, with `Invalid`, by the call that adds what passes
/// the limit.
class View {
 public:
  View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  ~View();

  /// Adds an element with these of its attributes under the open one, or as the document element, and opens
  /// it. `outer` is the scope of the element that it goes under, or what is in scope outside the document.
  void open(const xml::Element& element, std::span<const xml::Attribute* const> attributes,
            const xml::Bindings& outer);

  /// Adds a text, a comment or a processing instruction to the open element. Requires one.
  void add(const xml::NodeKind& kind);

  /// Closes the open element.
  void close();

  /// Requires every element closed.
  xmlDoc& document() const noexcept { return *doc_; }

 private:
  void set_value(xmlAttr* attribute, std::string_view text);
  void append(xmlNode* node);
  void add_pending_text();
  void declare(const xml::Bindings& scope, const xml::Bindings& outer);
  xmlNs* namespace_of(const xml::Name& name);
  const xmlChar* local(const xml::Name& name);
  const xmlChar* interned(std::string_view text) const;

  struct InScope {
    const char* prefix;
    xmlNs* ns;
  };

  Owned<xmlDoc, xmlFreeDoc> doc_;
  SerializedLength length_;
  xmlNode* open_ = nullptr;
  std::string text_;  ///< Of the open element, waiting for what ends it.

  // Copies of a name share its text, so the address of the text stands for it while the source lives.
  std::unordered_map<const char*, std::pair<std::size_t, const xmlChar*>> locals_;
  std::unordered_map<const xmlChar*, xmlNode*> values_;  ///< By interned text.
  std::vector<xmlAttr*> borrowers_;                      ///< Attributes whose value another owns.
  std::vector<InScope> in_scope_;  ///< Found by prefix, and forgotten where an element declares one.
};

}  // namespace tavix::xsd
