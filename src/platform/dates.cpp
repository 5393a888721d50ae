#include "platform/dates.hpp"

#include <fmt/core.h>

#include <algorithm>

#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"

namespace tavix {
namespace {

using namespace std::chrono;

/// Whether `text` reads like `layout`, in which "0" stands for any digit.
bool has_layout(std::string_view text, std::string_view layout) {
  return std::ranges::equal(
      text, layout, [](char c, char wanted) { return wanted == '0' ? ascii::is_digit(c) : c == wanted; });
}

/// Requires one to nine digits.
int number(std::string_view digits) { return parse_integer<int>(digits).value(); }

std::optional<year_month_day> read_date(std::string_view text) {
  if (!has_layout(text, "0000-00-00")) return std::nullopt;
  const auto date = year(number(text.substr(0, 4))) / number(text.substr(5, 2)) / number(text.substr(8));
  return date.ok() ? std::optional(date) : std::nullopt;
}

std::optional<minutes> read_hour_and_minute(std::string_view text) {
  if (!has_layout(text, "00:00")) return std::nullopt;
  const hours hour(number(text.substr(0, 2)));
  const minutes minute(number(text.substr(3)));
  return hour < 24h && minute < 60min ? std::optional(hour + minute) : std::nullopt;
}

std::optional<seconds> read_second(std::string_view text) {
  if (!has_layout(text, ":00")) return std::nullopt;
  const seconds second(number(text.substr(1)));
  return second <= 60s ? std::optional(second) : std::nullopt;
}

std::optional<nanoseconds> read_fraction(std::string_view text) {
  constexpr std::size_t precision = 9;
  if (text.empty()) return 0ns;
  const std::string_view digits = text.substr(1);
  if (text.front() != '.' || !ascii::is_digits(digits)) return std::nullopt;
  std::string padded(digits.substr(0, precision));
  padded.resize(precision, '0');
  return nanoseconds(number(padded));
}

std::optional<minutes> read_offset(std::string_view text) {
  if (ascii::equal_ignoring_case(text, "Z")) return 0min;
  if (!text.starts_with('+') && !text.starts_with('-')) return std::nullopt;
  const auto offset = read_hour_and_minute(text.substr(1));
  return offset && text.starts_with('-') ? -*offset : offset;
}

DateTime at_utc(sys_time<minutes> minute, seconds second, nanoseconds fraction) {
  const sys_days day = floor<days>(minute);
  return {.date = day, .time_of_day = minute - day, .second = second, .fraction = fraction, .offset = 0min};
}

std::string year_text(int year) {
  return year >= 0 && year <= 9999 ? fmt::format("{:04}", year) : fmt::format("{:+05}", year);
}

std::string fraction_text(nanoseconds fraction) {
  return fraction == 0ns ? "" : fmt::format(".{:06}", floor<microseconds>(fraction).count());
}

}  // namespace

DateTime DateTime::now() {
  const auto instant = system_clock::now();
  const auto minute = floor<minutes>(instant);
  const auto second = floor<seconds>(instant);
  return at_utc(minute, second - minute, instant - second);
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
  constexpr std::size_t fixed_size = std::string_view("2024-05-01T10:00:00").size();
  constexpr ascii::ByteSet separators("Tt ");
  constexpr ascii::ByteSet zone_starts("Zz+-");
  if (text.size() < fixed_size || !separators.contains(text[10])) return std::nullopt;

  const std::size_t zone = zone_starts.find_in(text, fixed_size);
  const auto date = read_date(text.substr(0, 10));
  const auto time_of_day = read_hour_and_minute(text.substr(11, 5));
  const auto second = read_second(text.substr(16, 3));
  const auto fraction = read_fraction(text.substr(fixed_size, zone - fixed_size));
  const auto offset = read_offset(text.substr(zone));
  if (!date || !time_of_day || !second || !fraction || (zone < text.size() && !offset)) return std::nullopt;
  return DateTime{*date, *time_of_day, *second, *fraction, offset};
}

DateTime DateTime::in_utc() const {
  expect(offset.has_value(), "only a time with an offset is converted to UTC");
  return at_utc(sys_days(date) + time_of_day - *offset, second, fraction);
}

std::string DateTime::utc_text() const {
  const DateTime utc = in_utc();
  const hh_mm_ss time(utc.time_of_day);
  return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}{}Z", year_text(static_cast<int>(utc.date.year())),
                     static_cast<unsigned>(utc.date.month()), static_cast<unsigned>(utc.date.day()),
                     time.hours().count(), time.minutes().count(), second.count(), fraction_text(fraction));
}

}  // namespace tavix
