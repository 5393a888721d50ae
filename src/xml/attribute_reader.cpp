#include "xml/attribute_reader.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "xml/characters.hpp"
#include "xml/limits.hpp"
#include "xml/name_hash.hpp"
#include "xml/references.hpp"

namespace tavix::xml {
namespace {

/// Up to this many attributes, comparing each with all the others beats hashing.
constexpr std::size_t few_attributes = 16;

constexpr ascii::ByteSet quotes("\"'");
constexpr ascii::ByteSet name_stops("= \t\r\n");
constexpr ascii::ByteSet rewritten_in_values("&\t\r\n");
constexpr ascii::ByteSet reference_ends(";&");

void check_quoting(std::string_view text) {
  for (std::size_t open = quotes.find_in(text); open < text.size();) {
    std::size_t close = open + 1;
    for (; close < text.size() && text[close] != text[open]; ++close) {
      if (text[close] == '<') throw Error::invalid("Literal '<' in XML attribute");
    }
    if (close + 1 >= text.size()) return;
    if (!space(text[close + 1])) throw Error::invalid("XML attributes require separating whitespace");
    open = quotes.find_in(text, close + 1);
  }
}

/// Appends what the reference that starts at `start` stands for, and returns the offset after it.
std::size_t resolve_reference(std::string& out, std::string_view raw, std::size_t start) {
  const std::size_t end = reference_ends.find_in(raw, start + 1);
  if (!raw.substr(end).starts_with(';')) {
    throw Error::invalid("Error while escaping character at range {}..{}: Cannot find ';' after '&'", start,
                         raw.size());
  }
  const std::string_view name = raw.substr(start + 1, end - start - 1);
  if (!append_reference(out, name)) {
    throw Error::invalid("at {}..{}: unrecognized entity `{}`", start + 1, end, name);
  }
  return end + 1;
}

}  // namespace

std::span<const RawAttribute> AttributeReader::attributes(std::string_view text) {
  if (text.empty()) return {};
  check_quoting(text);
  split(text);

  rewritten_.clear();
  for (RawAttribute& attribute : found_) {
    check_attribute_size(attribute.value.size());
    if (rewritten_in_values.find_in(attribute.value) < attribute.value.size()) {
      // Normalising never lengthens a value, so the buffer will not move under the views into it.
      if (rewritten_.capacity() < text.size()) rewritten_.reserve(text.size());
      attribute.value = normalized(attribute.value);
    }
  }
  return found_;
}

void AttributeReader::split(std::string_view text) {
  text_ = text;
  found_.clear();
  for (cursor_ = white_space.skip_in(text_); cursor_ < text_.size();
       cursor_ = white_space.skip_in(text_, cursor_)) {
    const std::string_view name = take_name();
    check_unique(name);
    found_.push_back({name, take_value(), name_hash(name)});
  }
}

std::string_view AttributeReader::take_name() {
  const std::size_t end = name_stops.find_in(text_, cursor_ + 1);
  const std::string_view name = text_.substr(cursor_, end - cursor_);
  cursor_ = white_space.skip_in(text_, end);
  if (cursor_ == text_.size() || text_[cursor_] != '=') {
    throw Error::invalid("position {}: attribute key must be directly followed by `=` or space", cursor_);
  }
  ++cursor_;
  return name;
}

std::string_view AttributeReader::take_value() {
  const std::size_t open = white_space.skip_in(text_, cursor_);
  if (open == text_.size()) {
    throw Error::invalid("position {}: `=` must be followed by an attribute value", open);
  }
  const char quote = text_[open];
  if (!quotes.contains(quote)) {
    throw Error::invalid("position {}: attribute value must be enclosed in `\"` or `'`", open);
  }
  const std::size_t close = text_.find(quote, open + 1);
  if (close == std::string_view::npos) {
    throw Error::invalid("position {}: missing closing quote `{}` in attribute value", text_.size(), quote);
  }
  cursor_ = close + 1;
  return text_.substr(open + 1, close - open - 1);
}

void AttributeReader::check_unique(std::string_view name) {
  if (found_.size() >= few_attributes && insert_name(name)) return;
  const auto earlier = std::ranges::find(found_, name, &RawAttribute::name);
  if (earlier == found_.end()) return;
  throw Error::invalid("position {}: duplicated attribute, previous declaration at position {}",
                       name.data() - text_.data(), earlier->name.data() - text_.data());
}

bool AttributeReader::insert_name(std::string_view name) {
  // The index starts afresh in each tag that reaches many attributes, and grows with all earlier names in it.
  const auto count = static_cast<std::uint32_t>(found_.size());
  if (count == few_attributes || !names_.has_room_for(count + 1)) {
    names_.reset(count + 1);
    for (std::uint32_t at = 0; at < count; ++at) names_.add(found_[at].name, at);
  }
  if (names_.find(name, [this](std::uint32_t at) { return found_[at].name; })) return false;
  names_.add(name, count);
  return true;
}

std::string_view AttributeReader::normalized(std::string_view raw) {
  const std::size_t start = rewritten_.size();
  for (std::size_t at = 0; at < raw.size();) {
    if (raw[at] == '&') {
      at = resolve_reference(rewritten_, raw, at);
    } else {
      rewritten_ += space(raw[at]) ? ' ' : raw[at];
      at += raw.substr(at).starts_with("\r\n") ? 2 : 1;
    }
  }
  const std::string_view value = std::string_view(rewritten_).substr(start);
  check_value(value);
  return value;
}

}  // namespace tavix::xml
