#include "schema/typed_attributes.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "module/error.hpp"
#include "platform/unicode.hpp"
#include "schema/types.hpp"

namespace tavix::schema {

const Attribute& typed_descriptor(std::string_view type_id, std::string_view property) {
  if (const TypeEntry* entry = find_type(type_id)) {
    const std::vector<Attribute>& attributes = compiled(*entry).attributes;
    const auto found = std::ranges::find(attributes, property, &Attribute::property);
    if (found != attributes.end()) return *found;
  }
  throw Error::invalid("unknown typed attribute");
}

const Attribute& setting_attribute(std::string_view name) {
  const Type* settings = global_type({ns::w, "settings"});
  expect(settings != nullptr, "the model types w:settings");
  const Type* setting = settings->child({ns::w, name});
  if (setting == nullptr) throw Error::missing("Unknown setting {}", name);
  if (!setting->is_leaf || setting->attributes.size() != 1 || setting->attributes.front().qname != "w:val") {
    throw Error::unsupported("{} is not a flat value setting; use settings.root", name);
  }
  return setting->attributes.front();
}

}  // namespace tavix::schema
