#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "module/bindings/boundary.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/convert.hpp"

namespace tavix::py {
namespace {

constexpr std::array components = {
    &xml_exports,      &schema_exports,    &package_exports,     &package_schema_exports, &text_exports,
    &analysis_exports, &revisions_exports, &definitions_exports, &properties_exports,     &importing_exports,
    &comments_exports, &footnotes_exports, &links_exports,       &tables_exports,         &compare_exports,
};

/// The order of registration, and so of `__all__`.
constexpr auto class_order = std::to_array<std::string_view>(
    {"Xml", "Package", "Part", "NativeStory", "NativeRange", "Style", "Level", "NumberingInstance", "Table",
     "NativeComments", "NativeComment", "NativeFootnotes", "NativeFootnote", "NativeBookmarks",
     "NativeBookmark", "NativeHyperlinks", "NativeHyperlink", "NativeProperties", "NativeSettings"});

constexpr auto function_order = std::to_array<std::string_view>(
    {"field",           "bookmark_name",      "child_of_type",       "on_off_attributes",
     "style_items",     "style_get",          "style_find",          "style_add",
     "numbering_items", "numbering_get",      "numbering_add",       "split",
     "join_pair",       "namespace_bindings", "facade_enums",        "facade_types",
     "analyze",         "element_type",       "check_element_type",  "elements_of_type",
     "count_elements",  "reorder_children",   "typed_attribute",     "set_typed_attribute",
     "declared_part",   "add_declared_part",  "package_stories",     "validate_package",
     "revision_ids",    "revision_info",      "revision_properties", "revision_apply",
     "revisions_apply", "revisions_replace",  "revisions_format",    "compare",
     "import_content"});

/// Puts `items` in the order of `order`. Throws, so that the import fails, unless `order` names every item
/// exactly once: a binding without its place there would otherwise be registered out of order.
template <class Item, class Name>
void sort_as_listed(std::vector<Item>& items, std::span<const std::string_view> order, Name name) {
  const auto rank = [&](const Item& item) { return std::ranges::find(order, name(item)) - order.begin(); };
  std::ranges::sort(items, {}, rank);
  const auto [item, listed] = std::ranges::mismatch(items, order, {}, name);
  if (item != items.end() || listed != order.end()) {
    throw std::logic_error(fmt::format(
        "The order of registration in entry.cpp has {} where the bindings have {}",
        listed != order.end() ? *listed : "nothing", item != items.end() ? name(*item) : "nothing"));
  }
}

Exports collect_exports() {
  Exports all;
  for (const auto component : components) {
    Exports exports = component();
    std::ranges::move(exports.classes, std::back_inserter(all.classes));
    std::ranges::move(exports.functions, std::back_inserter(all.functions));
  }
  sort_as_listed(all.classes, class_order, [](const Class& item) { return item.name(); });
  sort_as_listed(all.functions, function_order,
                 [](const PyMethodDef& item) { return std::string_view(item.ml_name); });
  return all;
}

/// The module's `__all__`, which is made when it has none.
Object public_names(PyObject* module) {
  PyObject* existing = PyObject_GetAttrString(module, "__all__");
  if (existing == nullptr && PyErr_ExceptionMatches(PyExc_AttributeError) != 0) {
    PyErr_Clear();
    Object created = Object::steal(PyList_New(0));
    check(PyObject_SetAttrString(module, "__all__", created.get()));
    return created;
  }
  Object names = Object::steal(existing);
  if (!PyList_Check(names.get())) raise(PyExc_TypeError, "__all__ must be a list");
  return names;
}

void add(PyObject* module, std::string_view name, const Object& value) {
  const Object key = to_python(name);
  check(PyList_Append(public_names(module).get(), key.get()));
  check(PyObject_SetAttr(module, key.get(), value.get()));
}

int execute(PyObject* module) noexcept {
  return guard([&] {
    static Exports exports = collect_exports();
    for (Class& definition : exports.classes) add(module, definition.name(), definition.type());

    const Object module_name = Object::steal(PyModule_GetNameObject(module));
    for (PyMethodDef& definition : exports.functions) {
      add(module, definition.ml_name,
          Object::steal(PyCFunction_NewEx(&definition, module, module_name.get())));
    }

    add(module, "__version__", to_python(std::string_view(TAVIX_VERSION)));
    check(PyModule_AddObjectRef(module, "InternalError", internal_error_type()));
  });
}

}  // namespace
}  // namespace tavix::py

PyMODINIT_FUNC PyInit__core() {
  static std::array<PyModuleDef_Slot, 2> slots = {
      {{Py_mod_exec, reinterpret_cast<void*>(tavix::py::execute)}, {}}};
  static PyModuleDef definition = {
      .m_base = PyModuleDef_HEAD_INIT, .m_name = "_core", .m_doc = "", .m_size = 0, .m_slots = slots.data()};
  return PyModuleDef_Init(&definition);
}
