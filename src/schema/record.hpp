#pragma once

#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "schema/version.hpp"

namespace tavix::schema {

/// A JSON value of the model, while it is being compiled. A member that is missing, or of another kind, reads
/// as empty. The texts it hands out are copies that last as long as the process.
class Record {
 public:
  explicit Record(simdjson::dom::element value) : value_(value) {}

  /// Null if there is no such member.
  Record operator[](std::string_view key) const;

  bool is_null() const { return !value_ || value_->is_null(); }
  bool is_true() const;
  std::optional<std::int64_t> integer() const;
  std::optional<std::string_view> optional_text() const;
  std::string_view text() const { return optional_text().value_or(""); }
  std::string_view json() const;

  /// The first version if this is null. A name that is not on the ladder is a defect of the build.
  Version version() const;

  std::vector<Record> items() const;
  std::vector<std::pair<std::string_view, Record>> members() const;

  /// What `compile` makes of each item of this array.
  template <class Compile>
  auto map(Compile compile) const {
    const std::vector<Record> records = items();
    std::vector<std::invoke_result_t<Compile, const Record&>> results;
    results.reserve(records.size());
    for (const Record& record : records) results.push_back(compile(record));
    return results;
  }

 private:
  Record() = default;

  template <class T>
  std::optional<T> as() const;

  std::optional<simdjson::dom::element> value_;
};

/// A parsed text of the model. Its records are valid while it lives.
class Section {
 public:
  /// A text that does not parse is a defect of the build.
  explicit Section(std::string_view json);

  Record root() const { return Record(parser_.doc.root()); }

 private:
  simdjson::dom::parser parser_;
};

}  // namespace tavix::schema
