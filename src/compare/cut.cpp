#include "compare/cut.hpp"

#include <span>
#include <string_view>
#include <unordered_set>

#include "compare/keys.hpp"
#include "text/isolate.hpp"
#include "text/word.hpp"

namespace tavix::compare {
namespace {

/// The isolated children, with the bookmarks that open just before them and close just after them.
std::span<const NodeId> widened(const Document& doc, const text::Isolated& isolated) {
  const std::span<const NodeId> children = doc.children(isolated.paragraph);
  std::size_t start = isolated.start;
  std::size_t end = isolated.end;
  while (start > 0 && text::name(doc, children[start - 1]) == "bookmarkStart") --start;
  while (end < children.size() && text::name(doc, children[end]) == "bookmarkEnd") ++end;
  return children.subspan(start, end - start);
}

std::unordered_set<std::string_view> ids_of(const Document& doc, std::span<const NodeId> nodes,
                                            std::string_view local) {
  std::unordered_set<std::string_view> ids;
  for (const NodeId node : nodes) {
    if (text::name(doc, node) == local) ids.insert(attribute(doc, node, "id"));
  }
  return ids;
}

}  // namespace

text::Line cut(Document& doc, NodeId paragraph, std::size_t start, std::size_t end, text::InField in_field) {
  const text::Selection selection = text::preflight(doc, paragraph, text::paragraph(doc, paragraph), start,
                                                    end, text::Leniency::strict, in_field);
  const std::span<const NodeId> nodes = widened(doc, text::isolate(doc, selection));
  const auto opened = ids_of(doc, nodes, "bookmarkStart");
  const auto closed = ids_of(doc, nodes, "bookmarkEnd");

  const auto comes_along = [&](NodeId node) {
    const std::string_view name = text::name(doc, node);
    if (name == "bookmarkStart") return closed.contains(attribute(doc, node, "id"));
    if (name == "bookmarkEnd") return opened.contains(attribute(doc, node, "id"));
    return name == "r" || text::marker(name);
  };

  text::Line pieces;
  for (const NodeId node : nodes) {
    if (comes_along(node)) pieces.push_back(doc.subtree(node));
  }
  return pieces;
}

}  // namespace tavix::compare
