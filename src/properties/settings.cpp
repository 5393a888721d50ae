#include "properties/settings.hpp"

#include <optional>

#include "definitions/markup.hpp"
#include "definitions/parts.hpp"
#include "properties/entries.hpp"
#include "schema/lexical.hpp"
#include "schema/typed_attributes.hpp"
#include "xml/characters.hpp"

namespace tavix::properties {
namespace {

using schema::ValueKind;

constexpr std::string_view settings_part = "DocumentSettingsPart";

std::optional<Xml> settings_xml(const Package& package) {
  return definitions::part_xml(package, settings_part);
}

bool is_flat(const xml::Name& name) { return name.in(ns::w) && schema::is_flat_setting(name.local()); }

/// Whether the setting's element means "on" when it has no value.
bool on_by_presence(const schema::Attribute& setting) { return setting.type.kind == ValueKind::on_off; }

std::string_view text_of(const SettingValue& value, const schema::Attribute& setting, std::string_view name) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (setting.type.kind != ValueKind::boolean && setting.type.kind != ValueKind::on_off) {
    throw Error::invalid("{} is not an on/off setting", name);
  }
  return std::get<bool>(value) ? "true" : "false";
}

}  // namespace

Xml Settings::root() const { return definitions::ensure_part_xml(package, settings_part); }

SettingValue Settings::get(std::string_view name) const {
  const schema::Attribute& setting = schema::setting_attribute(name);
  const xml::XmlRead doc = part_holding(settings_xml(package), name).read();
  const std::optional<std::string_view> text = doc->attribute(existing(*doc, ns::w, name), ns::w, "val");
  if (!text) {
    if (on_by_presence(setting)) return true;
    throw Error::invalid("Missing {}/@w:val", name);
  }
  schema::checked_attribute(setting, name, *text, schema::Unchecked::ignore);
  if (const std::optional<bool> truth = schema::boolean(setting.type, *text)) return *truth;
  return std::string(*text);
}

void Settings::set(std::string_view name, const SettingValue& value) const {
  const schema::Attribute& setting = schema::setting_attribute(name);
  const std::string_view text = text_of(value, setting, name);
  schema::checked_attribute(setting, name, text, schema::Unchecked::refuse);
  xml::check_attribute_value(text);

  root().edit([&](Document& doc) {
    const NodeId id = definitions::ensure(doc, doc.root(), name);
    if (on_by_presence(setting) && value == SettingValue(true)) {
      doc.remove_attribute(id, ns::w, "val");
    } else {
      definitions::set_word_attribute(doc, id, "val", text);
    }
  });
}

void Settings::remove(std::string_view name) const {
  schema::setting_attribute(name);
  remove_entry(settings_xml(package), ns::w, name);
}

std::vector<std::string> Settings::keys() const { return entry_names(settings_xml(package), is_flat); }

}  // namespace tavix::properties
