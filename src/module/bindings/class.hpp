#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "module/bindings/instance.hpp"
#include "module/bindings/object.hpp"

namespace tavix::py {

struct Constructor {
  newfunc function;
  std::string docstring;
};

using Member = std::variant<Constructor, PyMethodDef, PyGetSetDef>;

/// The definition of a Python class. CPython points into it, so it lives as long as the process.
class Class {
 public:
  /// The class whose objects hold a `T`. Without a `Constructor` among `members`, Python cannot call it.
  template <class T>
  static Class of(std::string_view name, std::initializer_list<Member> members) {
    return {name, type_object<T>, sizeof(Instance<T>), Instance<T>::destroy, members};
  }

  std::string_view name() const noexcept { return name_; }

  /// The type object, made on the first call.
  Object type();

 private:
  Class(std::string_view name, PyTypeObject*& type, std::size_t instance_size, destructor destroy,
        std::initializer_list<Member> members);

  Object create_type();

  std::string_view name_;
  std::string qualified_name_;
  PyTypeObject** type_;
  std::size_t instance_size_;
  destructor destroy_;
  Constructor constructor_{};
  std::vector<PyMethodDef> methods_;
  std::vector<PyGetSetDef> properties_;
};

}  // namespace tavix::py
