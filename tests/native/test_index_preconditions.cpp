// Forgetting what an index never held is a fault of its caller, reported as one rather than corrupting the
// index.

#include "checks.hpp"
#include "xml/name_census.hpp"
#include "xml/node_table.hpp"

namespace tavix::test {
namespace {

void erasing_what_a_table_lacks() {
  xml::NodeTable<int> table;
  table.clear(4);
  table.insert(NodeId{1}, 7);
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

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::erasing_what_a_table_lacks();
  tavix::test::removing_what_a_census_lacks();
}
