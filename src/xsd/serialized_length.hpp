#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "xml/node.hpp"

namespace tavix::xsd {

/// The length of the text that the serialiser would write for a tree, reckoned node by node as the tree is
/// built in document order, with the serialiser's refusals at the node where it would make them: an attribute
/// whose escaped value passes the attribute limit, and output that passes the size limit once a node is
/// complete. A tree that its own text could not carry is refused as its text would be.
class SerializedLength {
 public:
  /// An element's start tag up to its declarations, under the open element if there is one.
  void open(const xml::Name& name);
  void declare(const xml::Binding& binding);
  void attribute(const xml::Attribute& attribute);

  /// The end of the open element: an empty-element tag when it had no child, else an end tag.
  void close();

  /// A child of the open element. Requires one.
  void text(std::string_view value);
  void comment(std::string_view value);
  void pi(std::string_view markup);

 private:
  void add_child();
  void complete() const;

  struct Open {
    std::size_t name_size;
    bool has_children;
  };

  std::size_t size_ = 0;
  std::vector<Open> open_;
};

}  // namespace tavix::xsd
