// Forgetting what an index never held, or filing twice what it holds, is a fault of its caller, reported as
// one rather than corrupting the index.

#include <span>
#include <string>

#include "checks.hpp"
#include "xml/cache.hpp"
#include "xml/name_census.hpp"
#include "xml/node_table.hpp"
#include "xml/parser.hpp"

namespace tavix::test {
namespace {

void erasing_what_a_table_lacks() {
  xml::NodeTable<int> table;
  table.clear(4);
  table.insert(NodeId{1}, 7);
  check_equal(outcome([&] { table.insert(NodeId{1}, 8); }),
              "internal: Only a node without a value is given one in a table");
  check_equal(fmt::format("{}", *table.find(NodeId{1})), "7");
  check_equal(outcome([&] { table.erase(NodeId{2}); }),
              "internal: Only a node with a value is erased from a table");
  check_equal(outcome([&] { table.erase(NodeId{100}); }),
              "internal: Only a node with a value is erased from a table");
  table.erase(NodeId{1});
  check_equal(outcome([&] { table.erase(NodeId{1}); }),
              "internal: Only a node with a value is erased from a table");
  check_equal(table.find(NodeId{1}) == nullptr ? "gone" : "kept", "gone");
}

void removing_what_a_census_lacks() {
  xml::NameCensus census;
  census.add("Heading", NodeId{1});
  census.add("Heading", NodeId{2});
  check_equal(outcome([&] { census.remove("Title", NodeId{1}); }),
              "internal: Only a name that is held is removed from a census");
  check_equal(outcome([&] { census.remove("Heading", NodeId{3}); }),
              "internal: Only a holder of a name is removed from its census");
  check_equal(fmt::format("{}", census.held("Heading").count), "2");
  census.remove("Heading", NodeId{1});
  census.remove("Heading", NodeId{2});
  check_equal(census.contains("Heading") ? "held" : "free", "free");
}

/// A state that answers as a fresh reading does until it catches up, and otherwise after.
struct Drifting {
  explicit Drifting(const Document&) {}
  bool catch_up(const Document&, std::span<const NodeId>) {
    drifted = true;
    return true;
  }
  static std::size_t size() noexcept { return 1; }
  bool operator==(const Drifting& other) const { return drifted == other.drifted; }

  bool drifted = false;
};

void a_kept_state_unlike_a_fresh_reading() {
  Document doc = xml::parse("<a><b/></a>");
  xml::Cache<Drifting> cache;
  check_equal(cache.get(doc)->drifted ? "drifted" : "as read", "as read");
  doc.append_text(doc.root(), "x");
  const std::string caught =
      outcome([&] { check_equal(cache.get(doc)->drifted ? "drifted" : "as read", "drifted"); });
  // The check mode compares what the cache hands out with a fresh reading; a build without it trusts the
  // state.
  const std::string_view reported = "internal: A kept state is what a fresh reading gives: ";
  check_equal(xml::check_caches ? std::string_view(caught).substr(0, reported.size()) : caught,
              xml::check_caches ? reported : "done");
}

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::erasing_what_a_table_lacks();
  tavix::test::removing_what_a_census_lacks();
  tavix::test::a_kept_state_unlike_a_fresh_reading();
}
