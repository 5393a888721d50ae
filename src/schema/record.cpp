#include "schema/record.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <memory_resource>
#include <mutex>

#include "platform/error.hpp"

namespace tavix::schema {
namespace {

std::string_view lasting_copy(std::string_view text) {
  static std::mutex mutex;
  static auto& arena = *new std::pmr::monotonic_buffer_resource;
  if (text.empty()) return "";
  const std::scoped_lock lock(mutex);
  auto* copy = static_cast<char*>(arena.allocate(text.size(), 1));
  std::ranges::copy(text, copy);
  return {copy, text.size()};
}

}  // namespace

template <class T>
std::optional<T> Record::as() const {
  T result;
  if (!value_ || value_->get(result) != simdjson::SUCCESS) return std::nullopt;
  return result;
}

Record Record::operator[](std::string_view key) const {
  simdjson::dom::element member;
  if (!value_ || value_->at_key(key).get(member) != simdjson::SUCCESS) return {};
  return Record(member);
}

bool Record::is_true() const { return as<bool>().value_or(false); }

std::optional<std::int64_t> Record::integer() const { return as<std::int64_t>(); }

std::optional<std::string_view> Record::optional_text() const {
  const auto text = as<std::string_view>();
  if (!text) return std::nullopt;
  return lasting_copy(*text);
}

std::string_view Record::json() const { return value_ ? lasting_copy(simdjson::minify(*value_)) : "null"; }

Version Record::version() const {
  const std::string_view name = as<std::string_view>().value_or("");
  if (const auto version = rank(name)) return *version;
  internal_error(fmt::format("generated schema JSON names the unknown version {}", name));
}

std::vector<Record> Record::items() const {
  std::vector<Record> items;
  if (const auto array = as<simdjson::dom::array>()) {
    items.reserve(array->size());
    for (const simdjson::dom::element item : *array) items.emplace_back(item);
  }
  return items;
}

std::vector<std::pair<std::string_view, Record>> Record::members() const {
  std::vector<std::pair<std::string_view, Record>> members;
  if (const auto object = as<simdjson::dom::object>()) {
    for (const auto& [key, value] : *object) members.emplace_back(lasting_copy(key), Record(value));
  }
  return members;
}

Section::Section(std::string_view json) {
  if (const auto error = parser_.parse(json.data(), json.size()).error()) {
    internal_error(fmt::format("generated schema JSON: {}", simdjson::error_message(error)));
  }
}

}  // namespace tavix::schema
