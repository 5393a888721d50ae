#include "mutation.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::fuzz {
namespace {

constexpr std::array edge_values = {
    "",
    " ",
    "0",
    "1",
    "2",
    "-1",
    "+1",
    "01",
    " 1",
    "9",
    "63",
    "1.5",
    "true",
    "off",
    "00000001",
    "7FFFFFFF",
    "2147483647",
    "2147483648",
    "4294967295",
    "9223372036854775807",
    "-9223372036854775808",
    "18446744073709551616",
    "begin",
    "separate",
    "end",
    "page",
    "continue",
    "preserve",
    "é😀",
    "a\"b\\",
    "#a",
    "../a",
};

constexpr std::array wrappers = {"ins", "del", "hyperlink", "fldSimple", "r",
                                 "p",   "tc",  "sdt",       "smartTag",  "moveTo"};

constexpr std::array word_names = {
    "p",
    "pPr",
    "r",
    "rPr",
    "t",
    "delText",
    "instrText",
    "delInstrText",
    "fldChar",
    "br",
    "tab",
    "ins",
    "del",
    "rPrChange",
    "pPrChange",
    "sectPr",
    "tbl",
    "tr",
    "tc",
    "body",
    "drawing",
    "bookmarkStart",
    "bookmarkEnd",
    "commentRangeStart",
    "commentRangeEnd",
    "commentReference",
    "footnoteReference",
    "txbxContent",
};

/// One of the elements of `scope` that have that name, or now and then any of them.
NodeId namesake(const Document& doc, NodeId scope, const xml::Name& name, Choices& choices) {
  std::vector<NodeId> candidates = elements_in(doc, scope);
  if (!choices.one_in(12)) {
    std::erase_if(candidates, [&](NodeId id) { return !doc.is(id, name.namespace_(), name.local()); });
  }
  return choices.pick(candidates);
}

/// Mostly behind the properties, with which so many elements must begin.
std::size_t some_position(const Document& doc, NodeId parent, Choices& choices) {
  const std::span<const NodeId> children = doc.children(parent);
  const std::size_t position = choices.up_to(children.size());
  const bool has_properties = !children.empty() && text::name(doc, children.front()).ends_with("Pr");
  return position == 0 && has_properties && !choices.one_in(8) ? 1 : position;
}

/// A few nodes side by side, from an element below `scope` onwards.
std::vector<NodeId> some_siblings(const Document& doc, NodeId scope, Choices& choices) {
  const std::vector<NodeId> elements = elements_in(doc, scope);
  const auto [parent, index] = doc.position(choices.pick(std::span(elements).subspan(1)));
  const std::span<const NodeId> rest = doc.children(parent.value()).subspan(index);
  const std::size_t count =
      choices.one_in(3) ? 1 + choices.up_to(std::min<std::size_t>(rest.size() - 1, 6)) : 1;
  return {rest.begin(), rest.begin() + count};
}

void move(Document& doc, NodeId scope, Choices& choices) {
  const std::vector<NodeId> moved = some_siblings(doc, scope, choices);
  const NodeId parent = namesake(doc, scope, doc.element(doc.parent(moved.front()).value()).name, choices);
  doc.move_nodes(moved, parent, some_position(doc, parent, choices));
}

void wrap(Document& doc, NodeId scope, Choices& choices) {
  const std::vector<NodeId> content = some_siblings(doc, scope, choices);
  const auto [parent, index] = doc.position(content.front());
  const NodeId wrapper = doc.insert_kind(parent.value(), index, text::word_element(choices.pick(wrappers)));
  doc.move_nodes(content, wrapper, 0);
}

void unwrap(Document& doc, NodeId scope, Choices& choices) {
  const NodeId wrapper = some_siblings(doc, scope, choices).front();
  const auto [parent, index] = doc.position(wrapper);
  doc.move_nodes(doc.children(wrapper), parent.value(), index);
  doc.remove(wrapper);
}

void rewrite_text(Document& doc, NodeId scope, Choices& choices) {
  std::vector<NodeId> leaves = elements_in(doc, scope);
  std::erase_if(leaves, [&](NodeId id) { return doc.text(id).empty(); });
  const NodeId leaf = choices.pick(leaves);
  const std::string old = doc.text(leaf);
  const std::size_t length = unicode::length(old);
  const std::size_t start = choices.up_to(length);
  const std::size_t end = start + choices.up_to(length - start);
  doc.set_text(leaf, fmt::format("{}{}{}", unicode::slice(old, 0, start), some_text(choices),
                                 unicode::slice(old, end, length)));
}

void insert_leaf(Document& doc, NodeId scope, Choices& choices) {
  const NodeId parent = choices.pick(elements_in(doc, scope));
  const std::size_t position = some_position(doc, parent, choices);
  doc.insert_kind(
      parent, position,
      choices.pick<xml::NodeKind>({xml::Text(" "), xml::Text("x"), xml::Comment("c"), xml::Pi("p", "i"),
                                   text::word_element(choices.pick(word_names))}));
}

/// Drops an attribute, or gives an element the name or the value of one, or a value at some edge.
void change_attribute(Document& doc, NodeId scope, Choices& choices) {
  std::vector<NodeId> owners = elements_in(doc, scope);
  std::erase_if(owners, [&](NodeId id) { return doc.element(id).attributes.empty(); });
  NodeId owner = choices.pick(owners);
  auto [name, value] = choices.pick(doc.element(owner).attributes);
  if (choices.one_in(5)) return doc.remove_attribute(owner, name.namespace_(), name.local());
  switch (choices.up_to(2)) {
    case 0: owner = namesake(doc, scope, doc.element(owner).name, choices); break;
    case 1: value = choices.pick(doc.element(choices.pick(owners)).attributes).value; break;
    default: value = choices.pick(edge_values);
  }
  doc.set_attribute(owner, name.namespace_(), name.local(), value, name.prefix());
}

void rename(Document& doc, NodeId scope, Choices& choices) {
  const NodeId id = choices.pick(elements_in(doc, scope));
  doc.rename(id, ns::w, choices.pick(word_names));
}

/// Gives one element other prefixes than those that new markup will ask for.
void rebind(Document& doc, NodeId scope, Choices& choices) {
  const NodeId id = choices.pick(elements_in(doc, scope));
  const xml::Name name = doc.element(id).name;
  const std::string_view prefix = choices.pick({"", "x", "r", "w14"});
  doc.declare_namespace(id, prefix, name.namespace_());
  doc.rename(id, name.namespace_(), name.local(), prefix);
  if (choices.one_in(2)) doc.declare_namespace(id, name.prefix(), "urn:other");
}

}  // namespace

std::vector<NodeId> elements_in(const Document& doc, NodeId scope) {
  std::vector<NodeId> elements;
  for (const NodeId id : doc.descendants(scope)) elements.push_back(id);
  return elements;
}

std::string some_text(Choices& choices) {
  std::string text;
  for (std::size_t count = choices.up_to(4); count > 0; --count) {
    text +=
        choices.pick({"a", "cat", "cat ", " ", " the ", "3.14", ",", "é😀", "<&>", "\n", "\n", "\t", "\v"});
  }
  return text;
}

void mutate(Document& doc, NodeId scope, Choices& choices) {
  switch (choices.up_to(15)) {
    case 0: return move(doc, scope, choices);
    case 1: return wrap(doc, scope, choices);
    case 2: return unwrap(doc, scope, choices);
    case 3: return insert_leaf(doc, scope, choices);
    case 4: return choices.one_in(3) ? rebind(doc, scope, choices) : rename(doc, scope, choices);
    case 5:
    case 6: return rewrite_text(doc, scope, choices);
    case 7:
    case 8: return change_attribute(doc, scope, choices);
    case 9:
    case 10:
    case 11: return graft(doc, scope, doc, scope, choices);
    default: return doc.remove_all(some_siblings(doc, scope, choices));
  }
}

void graft(Document& doc, NodeId scope, const Document& donor, NodeId donor_scope, Choices& choices) {
  const std::vector<NodeId> scions = some_siblings(donor, donor_scope, choices);
  const Document bundle = text::shell(donor, std::nullopt, scions);
  const NodeId parent =
      namesake(doc, scope, donor.element(donor.parent(scions.front()).value()).name, choices);
  doc.import_all_at(bundle, bundle.children(bundle.root()), parent, some_position(doc, parent, choices));
}

}  // namespace tavix::fuzz
