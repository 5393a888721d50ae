#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "tables/table.hpp"

namespace tavix::py {

Exports tables_exports() {
  using tables::Table;

  const std::initializer_list<Member> table = {
      constructor<"Table(xml, node_id)", &Table::existing>(),
      static_method<"add(xml, parent, values, widths, index=None)", &Table::add>(),
      getter<"xml", &Table::xml>(),
      getter<"node_id", &Table::node_id>(),
      getter<"rows", &Table::rows>(),
      method<"cells($self, row)", &Table::cells>(),
      method<"insert_row($self, index, values=None)", &Table::insert_row>(),
      method<"delete_row($self, index)", &Table::delete_row>(),
      method<"insert_column($self, index)", &Table::insert_column>(),
      method<"delete_column($self, index)", &Table::delete_column>(),
  };
  return {.classes = {Class::of<Table>("Table", table)}};
}

}  // namespace tavix::py
