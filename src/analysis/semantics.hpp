#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/rule_forms.hpp"
#include "analysis/surroundings.hpp"
#include "schema/compatibility.hpp"
#include "schema/report.hpp"

namespace tavix::analysis {

/// The dependencies of an analysis, under its locks.
using Documents = std::unordered_map<std::string_view, const Document*>;

/// Applies the model's semantic rules during one analysis. An attribute that is empty counts as absent.
class SemanticContext {
 public:
  /// All four must outlive this.
  SemanticContext(schema::Compatibility& tree, const Documents& dependencies,
                  const Surroundings& surroundings, schema::Report& report);

  /// Applies each rule for an element of that name. One that is decided is counted, and if broken raises an
  /// issue; any other leaves a gap. A duplicated value is reported once, on the first element checked.
  void check(NodeId id);

 private:
  enum class Outcome : std::uint8_t { satisfied, violated, undecided };
  using Values = std::unordered_set<std::string_view>;

  Outcome apply(const schema::Rule& rule, const xml::Element& element);
  Outcome apply(const Unique& form, std::string_view test, const xml::Element& element);
  Outcome apply(const RelationshipType& form, const xml::Element& element);
  Outcome apply(const Reference& form, std::string_view test, const xml::Element& element);
  bool is_meant_for_this_tree(const Unique& form, const xml::Element& element) const;
  void record(Outcome outcome, const schema::Rule& rule, NodeId id);

  schema::Compatibility& tree_;
  const Documents& dependencies_;
  const Surroundings& surroundings_;
  schema::Report& report_;

  /// By the text of a rule's test, which rules for different elements may share.
  std::unordered_map<std::string_view, Values> unreported_duplicates_;
  std::unordered_map<std::string_view, Values> reference_targets_;
  std::vector<bool> has_gap_;  ///< By rule index.
};

}  // namespace tavix::analysis
