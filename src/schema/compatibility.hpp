#pragma once

#include <forward_list>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "schema/names.hpp"
#include "schema/report.hpp"
#include "schema/version.hpp"
#include "xml/document.hpp"
#include "xml/namespace_set.hpp"

namespace tavix::schema {

/// Whether a consumer of the `target` version understands a namespace.
bool namespace_available(std::string_view uri, Version target);

/// A tree as Markup Compatibility presents it to a consumer of one version. Malformed markup
/// is never an error: it is processed as far as it makes sense. The tree must not change while this lives.
class Compatibility {
 public:
  Compatibility(const Document& doc, Version target);

  const Document& document() const noexcept { return doc_; }
  Version target() const noexcept { return target_; }

  /// Whether the element or an ancestor declares the namespace of `name` ignorable.
  bool ignorable(NodeId element, const xml::Name& name);

  /// Appends to `out` the elements that stand in the place of `element`, in document order: as a rule itself,
  /// but for an `AlternateContent` what its selected branch holds, and for an ignorable element that the
  /// target does not know nothing, or what it holds if a `ProcessContent` names it.
  ///
  /// With a `report`, validates each `AlternateContent` met and records what is left out.
  void expand(NodeId element, std::vector<NodeId>& out, Report* report = nullptr);

  /// `expand` for each element child.
  void effective(NodeId parent, std::vector<NodeId>& out, Report* report = nullptr);

 private:
  /// What one element declares for itself and its content.
  struct Directives {
    const Directives* outer = nullptr;
    xml::NamespaceSet ignorable;
    std::unordered_set<Name, NameHash> processed;  ///< The local name "*" stands for any.
  };

  const Directives& directives_at(NodeId element);
  const Directives& read_directives(const xml::Element& element, const Directives& outer);
  bool is_ignored(NodeId element, const xml::Name& name);
  bool content_is_processed(NodeId element, const xml::Name& name);
  bool is_satisfied(const xml::Element& choice) const;
  std::optional<NodeId> selected_branch(NodeId alternate_content) const;
  void expand_alternatives(NodeId alternate_content, std::vector<NodeId>& out, Report* report);

  const Document& doc_;
  Version target_;
  Directives none_;
  std::forward_list<Directives> declared_;
  std::vector<const Directives*> innermost_;  ///< By slot; null until asked for.
};

}  // namespace tavix::schema
