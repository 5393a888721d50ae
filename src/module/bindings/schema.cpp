#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "schema/facade.hpp"
#include "schema/names.hpp"
#include "schema/queries.hpp"

namespace tavix::py {

/// Rows of the facade tables go to Python as tuples, their fields in order.
template <>
struct Convert<schema::FacadeEnum> {
  static Object to(const schema::FacadeEnum& row) {
    return tuple_of(row.full_name, row.prefix, row.name, row.facets);
  }
};

template <>
struct Convert<schema::FacadeType> {
  static Object to(const schema::FacadeType& row) {
    return tuple_of(row.type_id, row.prefix, row.class_name, row.is_text, row.properties);
  }
};

Exports schema_exports() {
  const std::initializer_list<PyMethodDef> functions = {
      function<"element_type(xml, id)", schema::element_type>(),
      function<"check_element_type(xml, id, expected)", schema::check_element_type>(),
      function<"child_of_type(xml, parent, type_id)", schema::child_of_type>(),
      function<"count_elements(xml, type_id=None)", schema::count_elements>(),
      function<"elements_of_type(xml, type_id=None, root=None)", schema::elements_of_type>(),
      function<"typed_attribute(xml, id, type_id, property)", schema::typed_attribute>(),
      function<"set_typed_attribute(xml, id, type_id, property, value)", schema::set_typed_attribute>(),
      function<"reorder_children(xml, parent, deep=False, strict=True)", schema::reorder_children>(),

      function<"namespace_bindings()", schema::namespace_table>(),
      function<"facade_enums()", schema::facade_enums>(),
      function<"facade_types()", schema::facade_types>(),
      function<"on_off_attributes()", schema::on_off_attributes, Gil::held,
               "Builder coercions come from enum values, not SDK type-name conventions.">(),
  };
  return {.functions = functions};
}

}  // namespace tavix::py
