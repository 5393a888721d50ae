#pragma once

#include <cstdint>
#include <string_view>

#include "schema/attribute.hpp"

namespace tavix::schema {

/// A type's declaration of a property. Throws `Invalid` if the model has no such type or
/// property.
const Attribute& typed_descriptor(std::string_view type_id, std::string_view property);

/// The declaration of the value of a child of `w:settings`, by the child's local name. Throws `Missing` if
/// there is no such child, and `Unsupported` if it holds anything but one `w:val`.
const Attribute& setting_attribute(std::string_view name);

/// Whether `setting_attribute` accepts that name.
bool is_flat_setting(std::string_view name);

/// What to do about constraints that cannot be checked: getters ignore them, setters refuse.
enum class Unchecked : std::uint8_t { ignore, refuse };

/// Checks `value` for the latest version. Throws `Invalid`, beginning with `label`, for a value that breaks
/// the declaration, and `Unsupported` when it refuses unchecked constraints.
void checked_attribute(const Attribute& attribute, std::string_view label, std::string_view value,
                       Unchecked unchecked);

}  // namespace tavix::schema
