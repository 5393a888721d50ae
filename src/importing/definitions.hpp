#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "definitions/numbering_index.hpp"
#include "importing/identifiers.hpp"
#include "importing/staging.hpp"
#include "package/package_data.hpp"
#include "platform/containers.hpp"
#include "xml/xml.hpp"

namespace tavix::importing {

/// A definition that has been carried over.
struct Carried {
  std::string id;  ///< Its id in the destination.
  /// The copy, if it was made just now. What it refers to is not yet carried over.
  std::optional<Staged> copy;
};

/// Carries styles and numbering definitions from the source into a `Staging`: each at most once, under an id
/// that is free in the destination, whose own definitions are never reused. A definition that is missing or
/// ambiguous is `Invalid`.
class Definitions {
 public:
  Definitions(PackageData& source, Staging& staging, Identifiers& identifiers) noexcept
      : source_(source), staging_(staging), identifiers_(identifiers) {}

  Carried style(std::string_view id);

  /// The id 0 stands for no numbering, and stays as it is.
  Carried num(std::int64_t id);

  Carried abstract_num(std::int64_t id);

 private:
  struct SourcePart {
    std::string uri;
    Xml xml;
  };

  /// What is known of one id in the source.
  struct Entry {
    NodeId node;
    std::optional<std::string> new_id;
  };

  /// The definitions of one kind in the numbering part that have been asked for.
  struct AskedNumbering {
    std::string_view element;
    std::string_view attribute;
    definitions::NumberingIndex::Field field;
    std::unordered_map<std::int64_t, Entry> entries;
  };

  const SourcePart& source_part(Kind kind);
  Staged copy(Kind kind, NodeId id);
  Entry& style_entry(std::string_view id);
  Entry& numbering_entry(AskedNumbering& index, std::int64_t id);
  Carried numbering(AskedNumbering& index, IdSpace& ids, std::int64_t id);
  void rename_style(const Staged& style);

  PackageData& source_;
  Staging& staging_;
  Identifiers& identifiers_;

  // All of these are filled as the definitions are asked for.
  PerKind<std::optional<SourcePart>> parts_;
  StringMap<Entry> styles_;
  AskedNumbering nums_{"num", "numId", definitions::NumberingIndex::Field::num_id, {}};
  AskedNumbering abstract_nums_{
      "abstractNum", "abstractNumId", definitions::NumberingIndex::Field::abstract_num_id, {}};
};

/// The catalogue type of the part that holds the styles or the numbering.
std::string_view part_type_of(Kind kind);

}  // namespace tavix::importing
