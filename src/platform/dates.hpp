#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

/// A date of the proleptic Gregorian calendar and a time of day, as they were written.
struct DateTime {
  std::chrono::year_month_day date;
  std::chrono::minutes time_of_day{};  ///< The hour and the minute.
  std::chrono::seconds second{};       ///< 60 for a leap second.
  std::chrono::nanoseconds fraction{};
  std::optional<std::chrono::minutes> offset;  ///< From UTC; none when the text names no zone.

  /// The time of the system's clock, in UTC.
  static DateTime now();

  /// Reads an RFC 3339 date-time, whose offset may be missing. As RFC 3339 allows, "T" and "Z" may be in
  /// lower case and a space may stand for "T". Digits beyond the nanosecond are dropped. None for any other
  /// text, and for a day or time that does not exist.
  static std::optional<DateTime> parse(std::string_view text);

  /// The same instant, with the offset 0. The offset can carry the year out of 1 to 9999. Requires an offset.
  DateTime in_utc() const;

  /// The instant in UTC: "2024-05-01T10:00:00Z", with six digits of the fraction unless there is none. A year
  /// that the offset carries out of 0 to 9999 is written with its sign. Requires an offset.
  std::string utc_text() const;
};

}  // namespace tavix
