#include "package_schema/validate.hpp"

#include <utility>
#include <vector>

#include "analysis/analyze.hpp"
#include "package_schema/checks.hpp"
#include "package_schema/part_references.hpp"
#include "platform/containers.hpp"
#include "xsd/validate.hpp"

namespace tavix::package_schema {
namespace {

analysis::Dependencies dependencies_of(const RelatedPart& part, const PartReferences& references,
                                       const Trees& scope) {
  analysis::Dependencies dependencies;
  for (const std::string_view reference : semantic_parts()) {
    const auto uri = references.resolve(part.uri, reference);
    if (const Xml* tree = uri ? find_value(scope, *uri) : nullptr) dependencies.emplace(reference, *tree);
  }
  return dependencies;
}

analysis::Relationships relationships_of(const RelatedPart& part) {
  analysis::Relationships types;
  for (const Entry& entry : part.entries) types.emplace(entry.relationship->id, entry.type);
  return types;
}

}  // namespace

schema::Report validate(PackageData& data, std::string_view target) {
  const schema::Version version = schema::check_target(target);
  const std::vector<RelatedPart> parts = related_parts(data);
  Findings findings = check_package(data, parts, version);

  const PartReferences references(parts);
  for (const RelatedPart& part : parts) {
    const Xml* tree = find_value(findings.scope, part.uri);
    if (tree == nullptr) continue;
    const analysis::Surroundings surroundings{
        .dependencies = dependencies_of(part, references, findings.scope),
        .relationships = relationships_of(part),
        .complete_dependencies = findings.complete_dependencies};
    findings.report.merge(analysis::analyze_tree(*tree, target, surroundings), part.uri);
  }
  return std::move(findings.report);
}

std::string validate_package(const Package& package, std::string_view target) {
  xsd::prepare();
  return package.lock([&](PackageData& data) { return validate(data, target); }).json();
}

}  // namespace tavix::package_schema
