#include "package/content_types.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"

namespace tavix::package {
namespace {

constexpr auto type_records = std::to_array<std::string_view>({"Default", "Override"});
constexpr Metadata::Vocabulary types_vocabulary{
    .uri = ns::content_types, .root = "Types", .records = type_records};

std::string_view extension_of(std::string_view part) noexcept {
  const std::size_t dot = part.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : part.substr(dot + 1);
}

}  // namespace

ContentTypes::ContentTypes(Metadata::Source source)
    : metadata_(Metadata::read(std::move(source), types_vocabulary,
                               [this](RecordId id, const xml::Element& record) { index(id, record); })) {}

void ContentTypes::index(RecordId id, const xml::Element& record) {
  const bool is_override = record.name.local() == "Override";
  const std::string_view key = required(record, is_override ? "PartName" : "Extension");
  if (is_override) part_uri(key);
  const auto [entry, is_new] = (is_override ? overrides_ : defaults_).try_emplace(ascii::lowered(key));
  if (!is_new) throw Error::invalid("Duplicate content-type record");
  entry->second = {std::string(required(record, "ContentType")), id};
}

std::optional<std::string_view> ContentTypes::find(std::string_view part) const {
  const std::string key = ascii::lowered(part);
  if (const Mapping* own = find_value(overrides_, key)) return own->type;
  if (const Mapping* usual = find_value(defaults_, extension_of(key))) return usual->type;
  return std::nullopt;
}

bool ContentTypes::mentions_signature() const {
  const auto is_signature = [](const auto& entry) { return is_signature_content_type(entry.second.type); };
  return std::ranges::any_of(defaults_, is_signature) || std::ranges::any_of(overrides_, is_signature);
}

void ContentTypes::set(std::string_view part, std::string_view type) {
  const RecordId id = metadata_.next_id();
  Metadata::Record record{"Override", {{"PartName", std::string(part)}, {"ContentType", std::string(type)}}};
  metadata_.commit(metadata_.prepare(overrides_of({part}), std::move(record)));
  overrides_.insert_or_assign(ascii::lowered(part), Mapping{std::string(type), id});
}

bool ContentTypes::forget(std::initializer_list<std::string_view> parts) {
  std::vector<RecordId> records = overrides_of(parts);
  if (records.empty()) return false;
  metadata_.commit(metadata_.prepare(std::move(records)));
  for (const std::string_view part : parts) overrides_.erase(ascii::lowered(part));
  return true;
}

std::vector<RecordId> ContentTypes::overrides_of(std::initializer_list<std::string_view> parts) const {
  std::vector<RecordId> records;
  for (const std::string_view part : parts) {
    if (const Mapping* own = find_value(overrides_, ascii::lowered(part))) records.push_back(own->record);
  }
  return records;
}

}  // namespace tavix::package
