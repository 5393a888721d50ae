#include "schema/typed_attributes.hpp"

#include <algorithm>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/unicode.hpp"
#include "schema/types.hpp"
#include "schema/validators.hpp"

namespace tavix::schema {
namespace {

const Type* setting_type(std::string_view name) {
  const Type* settings = global_type({ns::w, "settings"});
  expect(settings != nullptr, "the model types w:settings");
  return settings->child({ns::w, name});
}

bool is_flat(const Type& setting) {
  return setting.is_leaf && setting.attributes.size() == 1 && setting.attributes.front().qname == "w:val";
}

}  // namespace

const Attribute& typed_descriptor(std::string_view type_id, std::string_view property) {
  if (const TypeEntry* entry = find_type(type_id)) {
    const std::vector<Attribute>& attributes = compiled(*entry).attributes;
    const auto found = std::ranges::find(attributes, property, &Attribute::property);
    if (found != attributes.end()) return *found;
  }
  throw Error::invalid("unknown typed attribute");
}

bool is_flat_setting(std::string_view name) {
  const Type* setting = setting_type(name);
  return setting != nullptr && is_flat(*setting);
}

const Attribute& setting_attribute(std::string_view name) {
  const Type* setting = setting_type(name);
  if (setting == nullptr) throw Error::missing("Unknown setting {}", name);
  if (!is_flat(*setting)) {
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
