#include "schema/typed_attributes.hpp"

#include <algorithm>

#include "module/error.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "schema/types.hpp"
#include "schema/validators.hpp"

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

void checked_attribute(const Attribute& attribute, std::string_view label, std::string_view value,
                       Unchecked unchecked) {
  Gaps gaps;
  const FailureCodes codes = check_attr(attribute, value, Version::microsoft365, gaps);
  if (!codes.empty()) throw Error::invalid("{}: {}: {}", label, unicode::quoted(value), joined(codes, ", "));
  if (unchecked == Unchecked::refuse && !gaps.empty()) {
    throw Error::unsupported("Unchecked setter constraints: {}", joined(gaps, ", "));
  }
}

}  // namespace tavix::schema
