// A refused edit leaves its tree exactly as it was, ids, slots and bindings included, whatever it had done;
// and a tree tells an edit of several trees beforehand whether what it will add fits.

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "checks.hpp"
#include "platform/containers.hpp"
#include "snapshot.hpp"
#include "xml/parser.hpp"
#include "xml/xml.hpp"

namespace tavix::test {
namespace {

constexpr std::string_view sample =
    "<!--c--><r><a xmlns:p='u'><p:b>t</p:b></a><c xmlns='d' xmlns:q='v'/>s<e/></r>";
constexpr NodeId r{1}, a{2}, b{3}, t{4}, c{5}, s{6}, e{7};

/// Calls `each(name, edit)` with each edit, which copies from `source` where it imports.
template <class Each>
void for_each_edit(Each&& each) {
  each("remove", [](Document& doc, const Document&) { doc.remove(a); });
  each("remove_all", [](Document& doc, const Document&) { doc.remove_all(std::vector{b, c, s, b}); });
  each("move_node", [](Document& doc, const Document&) { doc.move_node(b, c, 0); });
  each("move_nodes", [](Document& doc, const Document&) { doc.move_nodes(std::vector{e, a}, c, 0); });
  each("set_text", [](Document& doc, const Document&) { doc.set_text(b, "x"); });
  each("set_text empty", [](Document& doc, const Document&) { doc.set_text(b, ""); });
  each("append_text",
       [](Document& doc, const Document&) { doc.append_text(b, " and more than eight bytes"); });
  each("insert_kind", [](Document& doc, const Document&) { doc.insert_kind(r, 1, xml::Text::checked("x")); });
  each("set_attribute", [](Document& doc, const Document&) { doc.set_attribute(r, "w", "z", "v", "n"); });
  each("set_attribute_ns",
       [](Document& doc, const Document&) { doc.set_attribute_ns(e, "w2", "z", "v", "n"); });
  each("remove_attribute", [](Document& doc, const Document&) { doc.remove_attribute(e, "", "z"); });
  each("rename", [](Document& doc, const Document&) { doc.rename(a, "w", "f", "m"); });
  each("declare_namespace", [](Document& doc, const Document&) { doc.declare_namespace(r, "k", "w"); });
  each("sequence_mut", [](Document& doc, const Document&) { std::ranges::reverse(doc.sequence_mut(r)); });
  each("copy", [](Document& doc, const Document&) { doc.copy(a, c, 0); });
  each("import_all_at", [](Document& doc, const Document& source) {
    doc.import_all_at(source, std::vector{NodeId{0}}, r, 2);
  });
  each("replace_node", [](Document& doc, const Document& source) {
    doc.replace_node(a, source, source.children(NodeId{0}));
  });
  each("element_mut", [](Document& doc, const Document&) { doc.element_mut(c).attributes.clear(); });
}

std::string revision_of(const Xml& tree) { return std::to_string(tree.revision()); }

void test_a_refused_edit_changes_nothing() {
  const Document parsed = xml::parse(sample);
  const std::string before = snapshot(parsed);
  const Document source = xml::parse("<x xmlns:k='w'><y/>z</x>");
  for_each_edit([&](std::string_view name, auto edit) {
    const Xml tree(Bytes::copy_of(sample));
    const auto refused = [&](Document& doc) {
      edit(doc, source);
      throw Error::invalid("no");
    };
    const std::string named = std::string(name) + ": ";
    check_equal(named + outcome([&] { tree.edit(refused); }), named + "refused: no");
    check_equal(snapshot(*tree.read()), before);
    check_equal(tree.to_bytes().view(), sample);
    check_equal(revision_of(tree), "0");
  });

  // Each edit after the others, in one transaction.
  const Xml tree(Bytes::copy_of(sample));
  const auto every_one = [&](Document& doc) {
    // Some find their nodes gone; what they did before that is undone with the rest.
    for_each_edit([&](std::string_view, auto edit) { std::ignore = outcome([&] { edit(doc, source); }); });
    throw std::bad_alloc();
  };
  check_equal(outcome([&] { tree.edit(every_one); }), "out of memory");
  check_equal(snapshot(*tree.read()), before);
  check_equal(revision_of(tree), "0");

  // What was done stays, and the ids given out next are those the refused edit had taken.
  const auto add = [](Document& doc) { return doc.insert_kind(r, 0, xml::Text::checked("x")); };
  NodeId added{};
  check_equal(outcome([&] { added = tree.edit(add); }), "done");
  check_equal(std::to_string(xml::slot_of(added)), "8");
}

void test_a_refused_edit_of_many_nodes_changes_nothing() {
  // More elements than an edit lists before it hashes them, each changed twice: each keeps its first state.
  std::string text = "<r>";
  for (int index = 0; index < 40; ++index) text += "<e a='" + std::to_string(index) + "'/>";
  text += "</r>";
  const Xml tree(Bytes::copy_of(text));
  const auto set_all = [](Document& doc, std::string_view value) {
    for (const NodeId element : to_vector(doc.children(doc.root()))) {
      doc.set_attribute(element, "", "a", value);
    }
  };
  // An edit that stays first, so that the refused one finds what an earlier transaction left behind.
  tree.edit([&](Document& doc) { set_all(doc, "w"); });
  const std::string before = snapshot(*tree.read());
  const auto refused = [&](Document& doc) {
    set_all(doc, "x");
    set_all(doc, "y");
    throw Error::invalid("no");
  };
  check_equal(outcome([&] { tree.edit(refused); }), "refused: no");
  check_equal(snapshot(*tree.read()), before);
  check_equal(revision_of(tree), "1");
}

void test_growth_is_measured_against_each_limit() {
  const Document doc = xml::parse("<a><b/></a>");  // b stands at depth 2; each element binds "xml" alone.
  const std::size_t context = std::string_view(
                                  "xml"
                                  "http://www.w3.org/XML/1998/namespace")
                                  .size();
  const auto growth = [&](xml::Growth added) { return outcome([&] { doc.check_growth(NodeId{1}, added); }); };
  check_equal(growth({.nodes = 1, .elements = 1, .depth = 254}), "done");
  check_equal(growth({.nodes = 1, .elements = 1, .depth = 255}),
              "refused: XML exceeds the depth limit of 256");
  check_equal(growth({.nodes = xml::max_slots - 2}), "done");
  check_equal(growth({.nodes = xml::max_slots - 1}),
              "refused: XML exceeds the one-million allocated-node limit");
  check_equal(growth({.elements = xml::max_context_bytes / context - 2}), "done");
  check_equal(growth({.elements = xml::max_context_bytes / context - 1}),
              "refused: XML exceeds the 64 MiB namespace-context limit");
}

}  // namespace
}  // namespace tavix::test

// An exception that escapes ends the test as a failure, which is what it should be.
int main() {  // NOLINT(bugprone-exception-escape)
  tavix::test::test_a_refused_edit_changes_nothing();
  tavix::test::test_a_refused_edit_of_many_nodes_changes_nothing();
  tavix::test::test_growth_is_measured_against_each_limit();
}
