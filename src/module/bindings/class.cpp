#include "module/bindings/class.hpp"

#include "platform/containers.hpp"

namespace tavix::py {

Class::Class(std::string_view name, PyTypeObject*& type, std::size_t instance_size, destructor destroy,
             std::initializer_list<Member> members)
    : name_(name),
      qualified_name_(fmt::format("tavix._core.{}", name)),
      type_(&type),
      instance_size_(instance_size),
      destroy_(destroy) {
  for (const Member& member : members) {
    std::visit(Overloaded{
                   [this](const Constructor& constructor) { constructor_ = constructor; },
                   [this](const PyMethodDef& method) { methods_.push_back(method); },
                   [this](const PyGetSetDef& property) { properties_.push_back(property); },
               },
               member);
  }
  // CPython finds the end of each table by an empty entry.
  methods_.emplace_back();
  properties_.emplace_back();
}

Object Class::type() {
  if (*type_ == nullptr) {
    // Creating a type can run Python code, and so let another importing thread get here first.
    Object created = create_type();
    if (*type_ == nullptr) *type_ = reinterpret_cast<PyTypeObject*>(created.release());
  }
  return Object::borrow(reinterpret_cast<PyObject*>(*type_));
}

Object Class::create_type() {
  std::vector<PyType_Slot> slots = {
      {Py_tp_doc, constructor_.docstring.data()},
      {Py_tp_dealloc, reinterpret_cast<void*>(destroy_)},
      {Py_tp_methods, methods_.data()},
      {Py_tp_getset, properties_.data()},
  };
  unsigned flags = Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE;
  if (constructor_.function != nullptr) {
    slots.push_back({Py_tp_new, reinterpret_cast<void*>(constructor_.function)});
  } else {
    flags |= Py_TPFLAGS_DISALLOW_INSTANTIATION;
  }
  slots.emplace_back();

  PyType_Spec description{qualified_name_.c_str(), static_cast<int>(instance_size_), 0, flags, slots.data()};
  return Object::steal(PyType_FromSpec(&description));
}

}  // namespace tavix::py
