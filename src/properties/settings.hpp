#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "package/package.hpp"
#include "xml/xml.hpp"

namespace tavix::properties {

using SettingValue = std::variant<bool, std::string>;

/// The flat value settings of a package: the `w:` children of `w:settings` that hold nothing but a `w:val`.
///
/// A name that the schema does not know is `Missing`, and a setting of any other shape `Unsupported`. A value
/// that the schema does not allow, be it stored or given, is `Invalid`, as is a setting that occurs twice.
struct Settings {
  /// The whole settings part, which is created when there is none.
  Xml root() const;

  /// A truth value for an on/off setting, else the text as stored. Throws `Missing` when it is not set.
  SettingValue get(std::string_view name) const;

  /// Takes text for any setting, and a truth value for an on/off setting. Creates the part when there is
  /// none, unless the name or the value is refused.
  void set(std::string_view name, const SettingValue& value) const;

  /// Throws `Missing` when the setting is not set.
  void remove(std::string_view name) const;

  /// The flat value settings that are set, in document order.
  std::vector<std::string> keys() const;

  Package package;
};

}  // namespace tavix::properties
