#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "package/package_data.hpp"
#include "xml/xml.hpp"

namespace tavix::definitions {

/// New children for the roots of declared parts. Each is checked when it is planned and none is written
/// before `write`, so that an edit of several parts is refused before it changes the first.
///
/// It lives under the package's mutex, which also keeps a save from seeing half of the edit.
class Additions {
 public:
  struct Added {
    Xml part;
    NodeId id;
  };

  explicit Additions(PackageData& data) noexcept : data_(data) {}

  /// Throws if the part cannot be changed or has no place for the root of `element`, or no room for it and
  /// for all that was planned for that part before it: slots, depth and namespace context alike. A plan that
  /// was refused is spent.
  void plan(std::string_view part_type, Document element);

  /// Creates the parts that are missing. Takes no lock, so it may run in the transaction of another tree.
  void create_parts();

  /// `create_parts`, then adds each element at its schema position. All is in the order of planning.
  std::vector<Added> write();

 private:
  struct Entry {
    std::string_view part_type;
    std::optional<Xml> part;
    Document element;
  };

  /// The elements planned for one part, side by side under a bare root, so that their room is reckoned
  /// together as the part will take them.
  struct Planned {
    std::string_view part_type;
    Document elements;
  };

  Document& planned_for(std::string_view part_type);

  PackageData& data_;
  std::vector<Entry> entries_;
  std::vector<Planned> planned_;
  std::vector<std::string_view> missing_parts_;
};

}  // namespace tavix::definitions
