// Writing a `Document` as UTF-8: exactly its nodes, and a declaration wherever the bindings in scope change.

#include <string>
#include <utility>
#include <variant>

#include "platform/bytes.hpp"
#include "platform/containers.hpp"
#include "xml/characters.hpp"
#include "xml/document.hpp"
#include "xml/limits.hpp"

namespace tavix::xml {
namespace {

/// About what a node of a Word document takes, so that the buffer rarely has to grow.
constexpr std::size_t typical_node_bytes = 28;

class Writer {
 public:
  Writer(const Document& doc, std::size_t expected_size) : doc_(doc), out_(buffer_for(expected_size)) {}

  void write_declaration(const Declaration& declaration) {
    out_ += R"(<?xml version="1.0" encoding="UTF-8")";
    if (declaration.standalone) {
      out_ += *declaration.standalone ? R"( standalone="yes")" : R"( standalone="no")";
    }
    out_ += "?>";
  }

  void write_node(NodeId id, const Bindings& outer) {
    const Node& node = doc_.node(id);
    std::visit(Overloaded{
                   [&](const Element& element) { write_element(element, node.children(), outer); },
                   [&](const Text& text) { write_text(text, node); },
                   [&](const Comment& comment) { out_.append("<!--").append(comment.value).append("-->"); },
                   [&](const Pi& pi) { out_.append("<?").append(pi.markup()).append("?>"); },
               },
               node.kind());
    check_serialized_size(out_.size());
  }

  std::string take() && { return std::move(out_); }

 private:
  void write_text(const Text& text, const Node& node) {
    if (node.parent()) {
      append_escaped(out_, text.value, Escape::text);
    } else {
      out_ += text.value;  // White space only, and no reference may stand outside the document element.
    }
  }

  void write_element(const Element& element, std::span<const NodeId> children, const Bindings& outer) {
    out_ += '<';
    out_ += element.name.lexical();
    if (element.namespaces.identity() != outer.identity()) write_declarations(element.namespaces, outer);
    for (const Attribute& attribute : element.attributes) write_attribute(attribute);
    if (children.empty()) {
      out_ += '/';
    } else {
      out_ += '>';
      for (const NodeId child : children) write_node(child, element.namespaces);
      out_ += '<';
      out_ += '/';
      out_ += element.name.lexical();
    }
    out_ += '>';
  }

  void write_declarations(const Bindings& scope, const Bindings& outer) {
    // Many siblings share one list, and comparing it with their parent's again and again would be slow.
    if (last_.scope != scope.identity() || last_.outer != outer.identity()) {
      last_ = {scope.identity(), outer.identity(), {}};
      for (const Binding& binding : scope) {
        if (!outer.contains(binding)) append_declaration(last_.markup, binding);
      }
    }
    out_ += last_.markup;
  }

  void write_attribute(const Attribute& attribute) {
    out_ += ' ';
    out_ += attribute.name.lexical();
    out_ += '=';
    out_ += '"';
    const std::size_t start = out_.size();
    append_escaped(out_, attribute.value, Escape::attribute);
    // A parsed value can outgrow the limit by being escaped, and the output could never be read again.
    check_attribute_size(out_.size() - start);
    out_ += '"';
  }

  struct Declarations {
    const void* scope = nullptr;
    const void* outer = nullptr;
    std::string markup;
  };

  const Document& doc_;
  std::string out_;
  Declarations last_;
};

}  // namespace

std::string Document::serialize() const {
  std::size_t context_size = 0;
  std::size_t live_nodes = 0;
  for (const Node& slot : nodes_) {
    if (slot.is_live()) ++live_nodes;
    if (const Element* found = slot.element()) context_size += found->namespaces.context_size();
  }
  check_context_size(context_size);

  Writer writer(*this, live_nodes * typical_node_bytes);
  if (declaration_) writer.write_declaration(*declaration_);
  for (const NodeId id : sequence()) writer.write_node(id, base_namespaces());
  return std::move(writer).take();
}

std::string Document::serialize_subtree(NodeId id) const {
  thread_local const Bindings xml_only{Binding("xml", ns::xml)};
  Writer writer(*this, element(id).namespaces.context_size());
  writer.write_node(id, xml_only);
  return std::move(writer).take();
}

}  // namespace tavix::xml
