#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace tavix {

/// Writes compact JSON text. Members appear in the order written; results list their keys in ascending order.
///
///     json.object([&] {
///       json.member("id", 7);
///       json.key("qname").tuple(uri, local);
///     });
class JsonWriter {
 public:
  /// Requires well-formed UTF-8.
  void value(std::string_view text);
  void value(std::nullptr_t) { raw("null"); }
  void value(std::same_as<bool> auto flag) { raw(flag ? "true" : "false"); }

  template <std::integral Integer>
    requires(!std::same_as<Integer, bool>)
  void value(Integer number) {
    raw(std::to_string(number));
  }

  /// An id type, as its number.
  template <class Id>
    requires std::is_enum_v<Id>
  void value(Id id) {
    value(static_cast<std::underlying_type_t<Id>>(id));
  }

  template <class T>
  void value(const std::optional<T>& maybe) {
    maybe ? value(*maybe) : value(nullptr);
  }

  template <std::ranges::input_range Range>
    requires(!std::convertible_to<Range, std::string_view>)
  void value(const Range& items) {
    array(items, [this](const auto& item) { this->value(item); });
  }

  /// A value that is JSON text already.
  void raw(std::string_view json);

  /// Starts a member; its value comes next.
  JsonWriter& key(std::string_view name);

  template <class T>
  void member(std::string_view name, const T& content) {
    key(name).value(content);
  }

  void object(std::invocable auto write_members) { enclose('{', write_members, '}'); }
  void array(std::invocable auto write_items) { enclose('[', write_items, ']'); }

  template <std::ranges::input_range Range, class WriteItem>
  void array(const Range& items, WriteItem write_item) {
    array([&] {
      for (const auto& item : items) write_item(item);
    });
  }

  /// An array of the given values.
  template <class... Ts>
  void tuple(const Ts&... items) {
    array([&] { (value(items), ...); });
  }

  std::string take() && { return std::move(text_); }

 private:
  void enclose(char open, std::invocable auto& write_content, char close) {
    separate();
    text_ += open;
    write_content();
    text_ += close;
  }

  /// Writes the comma that an item or member needs unless it is the first.
  void separate();

  std::string text_;
};

/// The JSON text of one value.
template <class T>
std::string to_json(const T& content) {
  JsonWriter json;
  json.value(content);
  return std::move(json).take();
}

}  // namespace tavix
