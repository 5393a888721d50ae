#include "xsd/validate.hpp"

#include <fmt/core.h>

#include <optional>
#include <vector>

#include "platform/error.hpp"
#include "platform/json_writer.hpp"
#include "xsd/projection.hpp"
#include "xsd/sources.hpp"
#include "xsd/validator.hpp"

namespace tavix::xsd {
namespace {

/// Whether leaving extension elements out may be all that is wrong with the content around a node.
bool is_beside_omission(const Document& doc, const Projection& projection, NodeId id) {
  const std::optional<NodeId> parent = doc.parent(id);
  return projection.is_pruned(id) || (parent && projection.is_pruned(*parent));
}

void record(const Violation& violation, const Document& doc, const Projection& projection,
            schema::Report& report) {
  const NodeId id = projection.original(violation.element.value_or(0));
  if (violation.concerns_content_model() && is_beside_omission(doc, projection, id)) {
    report.gaps.insert(fmt::format("xsd:projected-content-model:{}", slot_of(id)));
    return;
  }
  report.issues.push_back({
      .rule_id = fmt::format("xsd-{}", violation.code),
      .category = schema::Category::xsd,
      .node = id,
      .expected = to_json("bundled XSD constraint"),
      .actual = to_json(violation.message),
      .provenance = R"({"engine":"libxml2","source":"ECMA-376 / MS-DOCX XSD"})",
  });
}

}  // namespace

void prepare() {
  try {
    Validator::of_this_thread();
  } catch (const Error&) {
    return;
  }
}

void validate(schema::Compatibility& tree, schema::Report& report) {
  Validator& validator = Validator::of_this_thread();
  const Document& doc = tree.document();
  for (std::vector<NodeId> roots = {doc.root()}; !roots.empty();) {
    const NodeId root = roots.back();
    roots.pop_back();
    if (const xml::Name& name = doc.element(root).name; !sources().declares_root(name)) {
      report.gaps.insert("xsd:no-root-declaration:" + schema::clark_name(name));
      continue;
    }
    const Projection projection(tree, root, report.gaps);
    roots.insert(roots.end(), projection.detached().begin(), projection.detached().end());
    for (const Violation& violation : validator.validate(projection.view())) {
      record(violation, doc, projection, report);
    }
    ++report.xsd_roots_checked;
  }
}

}  // namespace tavix::xsd
