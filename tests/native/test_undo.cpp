// A refused edit leaves its tree exactly as it was, ids, slots and bindings included, whatever it had done;
// and a tree tells an edit of several trees beforehand whether what it will add fits.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "checks.hpp"
#include "snapshot.hpp"
#include "xml/parser.hpp"
#include "xml/xml.hpp"

namespace tavix::test {
namespace {

using Edit = std::function<void(Document&)>;

constexpr std::string_view sample =
    "<!--c--><r><a xmlns:p='u'><p:b>t</p:b></a><c xmlns='d' xmlns:q='v'/>s<e/></r>";
constexpr NodeId r{1}, a{2}, b{3}, t{4}, c{5}, s{6}, e{7};

const Document& source() {
  static const Document parsed = xml::parse("<x xmlns:k='w'><y/>z</x>");
  return parsed;
}

std::vector<std::pair<std::string_view, Edit>> edits() {
  return {
      {"remove", [](Document& doc) { doc.remove(a); }},
      {"remove_all", [](Document& doc) { doc.remove_all(std::vector{b, c, s, b}); }},
      {"move_node", [](Document& doc) { doc.move_node(b, c, 0); }},
      {"move_nodes", [](Document& doc) { doc.move_nodes(std::vector{e, a}, c, 0); }},
      {"set_text", [](Document& doc) { doc.set_text(b, "x"); }},
      {"set_text empty", [](Document& doc) { doc.set_text(b, ""); }},
      {"append_text", [](Document& doc) { doc.append_text(b, " and more than eight bytes"); }},
      {"insert_kind", [](Document& doc) { doc.insert_kind(r, 1, xml::Text::checked("x")); }},
      {"set_attribute", [](Document& doc) { doc.set_attribute(r, "w", "z", "v", "n"); }},
      {"set_attribute_ns", [](Document& doc) { doc.set_attribute_ns(e, "w2", "z", "v", "n"); }},
      {"remove_attribute", [](Document& doc) { doc.remove_attribute(e, "", "z"); }},
      {"rename", [](Document& doc) { doc.rename(a, "w", "f", "m"); }},
      {"declare_namespace", [](Document& doc) { doc.declare_namespace(r, "k", "w"); }},
      {"sequence_mut", [](Document& doc) { std::ranges::reverse(doc.sequence_mut(r)); }},
      {"copy", [](Document& doc) { doc.copy(a, c, 0); }},
      {"import_all_at", [](Document& doc) { doc.import_all_at(source(), std::vector{NodeId{0}}, r, 2); }},
      {"replace_node", [](Document& doc) { doc.replace_node(a, source(), source().children(NodeId{0})); }},
      {"element_mut", [](Document& doc) { doc.element_mut(c).attributes.clear(); }},
  };
}

std::string revision_of(const Xml& tree) { return std::to_string(tree.revision()); }

void test_a_refused_edit_changes_nothing() {
  const Document parsed = xml::parse(sample);
  const std::string before = snapshot(parsed);
  const auto all = edits();
  for (const auto& [name, edit] : all) {
    const Xml tree(Bytes::copy_of(sample));
    const auto refused = [&](Document& doc) {
      edit(doc);
      throw Error::invalid("no");
    };
    check_equal(fmt::format("{}: {}", name, outcome([&] { tree.edit(refused); })),
                fmt::format("{}: refused: no", name));
    check_equal(snapshot(*tree.read()), before);
    check_equal(tree.to_bytes().view(), sample);
    check_equal(revision_of(tree), "0");
  }

  // Each edit after the others, in one transaction.
  const Xml tree(Bytes::copy_of(sample));
  const auto every_one = [&](Document& doc) {
    // Some find their nodes gone; what they did before that is undone with the rest.
    for (const auto& [name, edit] : all) std::ignore = outcome([&] { edit(doc); });
    throw std::bad_alloc();
  };
  check_equal(outcome([&] { tree.edit(every_one); }), "out of memory");
  check_equal(snapshot(*tree.read()), before);
  check_equal(revision_of(tree), "0");

  // What was done stays, and the ids given out next are those the refused edit had taken.
  const auto add = [](Document& doc) { return doc.insert_kind(r, 0, xml::Text::checked("x")); };
  check_equal(std::to_string(xml::slot_of(tree.edit(add))), "8");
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

int main() {
  tavix::test::test_a_refused_edit_changes_nothing();
  tavix::test::test_growth_is_measured_against_each_limit();
}
