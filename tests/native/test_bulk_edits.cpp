// An edit of many nodes at once gives what the single edits give one after another, or changes nothing.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "checks.hpp"
#include "platform/json_writer.hpp"
#include "snapshot.hpp"
#include "xml/describe.hpp"
#include "xml/parser.hpp"

namespace tavix::test {
namespace {

using Ids = std::vector<NodeId>;

constexpr std::string_view sample =
    "<!--c--><r><a xmlns:p='u'><p:b>t</p:b></a><c xmlns='d' xmlns:q='v'/>s<e/></r>";
constexpr NodeId dead{8};  // The first id past the sample.

/// Every list of one to three ids, repeats and a dead one included.
std::vector<Ids> selections() {
  std::vector<Ids> lists(1);
  for (std::size_t next = 0; lists[next].size() < 3; ++next) {
    for (std::size_t slot = 0; slot <= xml::slot_of(dead); ++slot) {
      Ids longer = lists[next];
      longer.push_back(static_cast<NodeId>(slot));
      lists.push_back(longer);
    }
  }
  return {lists.begin() + 1, lists.end()};
}

template <class Bulk, class Singly>
void check_agree(Bulk bulk, Singly singly) {
  Document actual = xml::parse(sample);
  Document expected = xml::parse(sample);
  const std::uint64_t before = actual.revision();
  const bool done = outcome([&] { singly(expected); }) == "done";
  const std::string ending = outcome([&] { bulk(actual); });

  // When there are several faults, the two need not meet the same one first.
  check_equal(ending.substr(0, ending.find(':')), done ? "done" : "refused");
  check_equal(snapshot(actual), done ? snapshot(expected) : snapshot(xml::parse(sample)));
  check_equal(actual.revision() == before ? "unchanged" : "changed", done ? "changed" : "unchanged");
}

void check_removal(const Ids& ids) {
  check_agree([&](Document& doc) { doc.remove_all(ids); },
              [&](Document& doc) {
                for (const NodeId id : ids) {
                  if (id == dead || doc.find(id) != nullptr) doc.remove(id);
                }
              });
}

void check_import(const Ids& ids, NodeId parent, std::size_t index) {
  const Document source = xml::parse(sample);
  std::string bulk_copies;
  std::string single_copies;
  check_agree([&](Document& doc) { bulk_copies = to_json(doc.import_all_at(source, ids, parent, index)); },
              [&](Document& doc) {
                Ids copies;
                for (const NodeId id : ids) {
                  copies.push_back(doc.import_at(source, id, parent, index + copies.size()));
                }
                single_copies = to_json(copies);
              });
  check_equal(bulk_copies, single_copies);
}

void check_move(const Ids& ids, NodeId parent, std::size_t index) {
  check_agree([&](Document& doc) { doc.move_nodes(ids, parent, index); },
              [&](Document& doc) {
                std::size_t next = index;
                for (const NodeId id : ids) {
                  doc.move_node(id, parent, next);
                  next = doc.position(id).index + 1;
                }
              });
}

void test_every_selection_at_every_place() {
  const Document doc = xml::parse(sample);
  for (const Ids& ids : selections()) {
    check_removal(ids);
    const bool distinct = std::set(ids.begin(), ids.end()).size() == ids.size();
    for (const NodeId parent : doc.element_ids()) {
      for (std::size_t index = 0; index <= doc.children(parent).size() + 1; ++index) {
        check_import(ids, parent, index);
        if (distinct) check_move(ids, parent, index);
      }
    }
  }
}

void test_ids_may_be_a_view_of_the_list_that_changes() {
  Document doc = xml::parse("<r><a/><b/><c/><d/><e/></r>");
  doc.move_nodes(doc.children(doc.root()).first(3), doc.root(), 5);
  check_equal(doc.serialize(), "<r><d/><e/><a/><b/><c/></r>");
  doc.remove_all(doc.children(doc.root()).subspan(1, 2));
  check_equal(doc.serialize(), "<r><d/><b/><c/></r>");
}

void test_new_bindings_count_on_every_element_that_takes_them() {
  Document doc = xml::parse("<r><a/><b xmlns:p='v'/></r>");
  doc.declare_namespace(doc.root(), "p", "u");
  doc.set_attribute_ns(doc.children(doc.root()).front(), "w", "x", "", "q");
  doc.rename(doc.root(), "z", "r", "z");
  snapshot(doc);
}

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::test_every_selection_at_every_place();
  tavix::test::test_ids_may_be_a_view_of_the_list_that_changes();
  tavix::test::test_new_bindings_count_on_every_element_that_takes_them();
}
