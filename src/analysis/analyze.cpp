#include "analysis/analyze.hpp"

#include <map>
#include <ranges>
#include <utility>
#include <vector>

#include "analysis/element_checks.hpp"
#include "analysis/semantics.hpp"
#include "schema/compatibility.hpp"
#include "schema/compatibility_rules.hpp"
#include "schema/typing.hpp"
#include "xsd/validate.hpp"

namespace tavix::analysis {
namespace {

/// Shared locks on a tree and its dependencies. Each is taken once, and all in one global order, since a
/// reader may have to wait behind a writer that waits for another reader.
class ReadLocks {
 public:
  ReadLocks(const Xml& xml, const Dependencies& dependencies) {
    std::map<const void*, const Xml*> trees{{xml.identity(), &xml}};
    for (const Xml& tree : std::views::values(dependencies)) trees.emplace(tree.identity(), &tree);
    for (const auto& [identity, tree] : trees) held_.emplace(identity, tree->read());
  }

  const Document& document(const Xml& xml) const { return *held_.at(xml.identity()); }

 private:
  std::map<const void*, xml::XmlRead> held_;
};

/// One pass over the effective tree: parents before their children, and siblings from the last to the first.
class Walk {
 public:
  Walk(schema::Compatibility& tree, SemanticContext& semantics, schema::Report& report)
      : tree_(tree), doc_(tree.document()), semantics_(semantics), report_(report), checks_(tree, report) {}

  void run() {
    pending_.emplace_back(doc_.root(), schema::resolve(doc_.element(doc_.root()), nullptr));
    while (!pending_.empty()) {
      const auto [id, type] = pending_.back();
      pending_.pop_back();
      visit(id, type);
    }
  }

 private:
  void visit(NodeId id, const schema::Type* type) {
    const xml::Element& element = doc_.element(id);
    schema::mc_validate(doc_, id, report_.issues);
    queue_children(id, type);
    if (type == nullptr) {
      report_.gaps.insert("untyped:" + schema::clark_name(element.name));
      return;
    }
    checks_.check({id, element, *type, child_ids_, children_});
    semantics_.check(id);
  }

  void queue_children(NodeId parent, const schema::Type* parent_type) {
    child_ids_.clear();
    children_.clear();
    tree_.effective(parent, child_ids_, &report_);
    for (const NodeId id : child_ids_) {
      const xml::Element& child = doc_.element(id);
      const schema::Type* type = schema::resolve(child, parent_type);
      children_.push_back({type, child.name.namespace_()});
      pending_.emplace_back(id, type);
    }
  }

  schema::Compatibility& tree_;
  const Document& doc_;
  SemanticContext& semantics_;
  schema::Report& report_;
  ElementChecks checks_;

  std::vector<std::pair<NodeId, const schema::Type*>> pending_;
  std::vector<NodeId> child_ids_;  ///< Of the element being visited, as is `children_`.
  std::vector<schema::Child> children_;
};

schema::Report analyze_document(const Document& doc, schema::Version target, const Documents& dependencies,
                                const Surroundings& surroundings) {
  schema::Report report{.target = target};
  schema::Compatibility tree(doc, target);
  SemanticContext semantics(tree, dependencies, surroundings, report);
  Walk(tree, semantics, report).run();
  xsd::validate(tree, report);
  return report;
}

}  // namespace

schema::Report analyze_tree(const Xml& xml, std::string_view target, const Surroundings& surroundings) {
  const ReadLocks locks(xml, surroundings.dependencies);
  Documents dependencies;
  for (const auto& [name, tree] : surroundings.dependencies) {
    dependencies.emplace(name, &locks.document(tree));
  }
  return analyze_document(locks.document(xml), schema::check_target(target), dependencies, surroundings);
}

std::string analyze(const Xml& xml, std::string_view target, std::optional<Dependencies> dependencies,
                    std::optional<Relationships> relationships, bool complete_dependencies) {
  const Surroundings surroundings{std::move(dependencies).value_or(Dependencies{}), std::move(relationships),
                                  complete_dependencies};
  xsd::prepare();
  return analyze_tree(xml, target, surroundings).json();
}

}  // namespace tavix::analysis
