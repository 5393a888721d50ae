#pragma once

#include <span>
#include <string>
#include <string_view>

#include "schema/compatibility.hpp"
#include "schema/content_matcher.hpp"
#include "schema/report.hpp"
#include "schema/types.hpp"

namespace tavix::analysis {

/// An element with its type and its effective children.
struct TypedElement {
  NodeId id;
  const xml::Element& element;
  const schema::Type& type;
  std::span<const NodeId> child_ids;
  std::span<const schema::Child> children;  ///< One for each of `child_ids`.
};

/// Checks elements against their types in the schema model, during one analysis.
class ElementChecks {
 public:
  /// Both must outlive this.
  ElementChecks(schema::Compatibility& tree, schema::Report& report)
      : tree_(tree), report_(report), matcher_(tree.target(), report.gaps) {}

  /// Counts the element and checks its version, attributes, children and text, in this order.
  void check(const TypedElement& subject);

 private:
  using Verdict = schema::ContentMatcher::Verdict;

  void check_version(const TypedElement& subject);
  void check_declared(const TypedElement& subject, const schema::Attribute& declaration);
  void check_present(const TypedElement& subject, const xml::Name& attribute);
  void check_children(const TypedElement& subject);
  Verdict match_content(const TypedElement& subject);
  void check_text_value(const TypedElement& subject);
  void check_element_only(const TypedElement& subject);
  void raise(const TypedElement& subject, std::string rule_id, std::string_view expected, std::string actual);

  schema::Compatibility& tree_;
  schema::Report& report_;
  schema::ContentMatcher matcher_;
};

}  // namespace tavix::analysis
