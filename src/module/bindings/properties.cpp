#include <variant>

#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "properties/core_properties.hpp"
#include "properties/settings.hpp"

namespace tavix::py {

using properties::Properties;
using properties::Settings;
using properties::SettingValue;

template <>
struct Convert<SettingValue> {
  static SettingValue from(Argument argument) {
    if (PyBool_Check(argument.object)) return Convert<bool>::from(argument);
    if (PyUnicode_Check(argument.object)) return Convert<std::string>::from(argument);
    argument.refuse("SettingValue (bool or str)");
  }
  static Object to(const SettingValue& value) {
    return std::visit([](const auto& alternative) { return to_python(alternative); }, value);
  }
};

Exports properties_exports() {
  const std::initializer_list<Member> core_properties = {
      constructor<"NativeProperties(package)", construct<Properties, Package>>(),
      method<"get($self, name)", &Properties::get>(),
      method<"set($self, name, value)", &Properties::set>(),
      method<"remove($self, name)", &Properties::remove>(),
      method<"keys($self)", &Properties::keys>(),
  };
  const std::initializer_list<Member> settings = {
      constructor<"NativeSettings(package)", construct<Settings, Package>>(),
      getter<"root", &Settings::root>(),
      method<"get($self, name)", &Settings::get>(),
      method<"set($self, name, value)", &Settings::set>(),
      method<"remove($self, name)", &Settings::remove>(),
      method<"keys($self)", &Settings::keys>(),
  };
  return {.classes = {Class::of<Properties>("NativeProperties", core_properties),
                      Class::of<Settings>("NativeSettings", settings)}};
}

}  // namespace tavix::py
