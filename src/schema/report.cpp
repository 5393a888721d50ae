#include "schema/report.hpp"

#include <fmt/core.h>

#include <array>
#include <utility>

#include "platform/json_writer.hpp"
#include "schema/embedded.hpp"

namespace tavix::schema {
namespace {

std::string_view name_of(Category category) {
  constexpr auto names =
      std::to_array<std::string_view>({"schema", "markup-compatibility", "semantic", "xsd", "package"});
  return names[static_cast<std::size_t>(category)];
}

void write_issue(JsonWriter& json, const Issue& issue, Version target) {
  json.object([&] {
    json.key("actual").raw(issue.actual);
    json.member("category", name_of(issue.category));
    json.key("expected").raw(issue.expected);
    json.member("node", issue.node);
    if (issue.part_uri) json.member("part_uri", *issue.part_uri);
    json.member("rule_id", issue.rule_id);
    json.key("rule_provenance").raw(issue.provenance);
    json.member("severity", "error");
    if (issue.part_uri) json.member("target", name_of(target));
  });
}

void write_region(JsonWriter& json, const SkippedRegion& region) {
  json.object([&] {
    json.member("node", region.node);
    if (region.part_uri) json.member("part_uri", *region.part_uri);
    if (region.reason == SkippedRegion::Reason::unselected_branches) {
      json.member("reason", "unselected-mc-branches");
      json.member("selected", region.selected);
    } else {
      json.member("reason", "ignorable-unknown");
    }
  });
}

void write_coverage(JsonWriter& json, const Report& report) {
  json.object([&] {
    json.member("complete", false);
    json.member("gaps", report.gaps);
    if (report.package) {
      json.key("incomplete_dependencies");
      json.array(report.package->incomplete_dependencies, [&](std::string_view record) { json.raw(record); });
    }
    json.member("schema_nodes_checked", report.schema_nodes_checked);
    json.member("semantic_checks", report.semantic_checks);
    json.key("skipped_regions");
    json.array(report.skipped_regions, [&](const SkippedRegion& region) { write_region(json, region); });
    json.member("xsd_roots_checked", report.xsd_roots_checked);
  });
}

template <class Record>
void append_marked(std::vector<Record>& all, std::vector<Record> added, std::string_view part_uri) {
  for (Record& record : added) all.emplace_back(std::move(record)).part_uri = part_uri;
}

}  // namespace

void Report::merge(Report part, std::string_view part_uri) {
  append_marked(issues, std::move(part.issues), part_uri);
  append_marked(skipped_regions, std::move(part.skipped_regions), part_uri);
  gaps.merge(part.gaps);
  schema_nodes_checked += part.schema_nodes_checked;
  semantic_checks += part.semantic_checks;
  xsd_roots_checked += part.xsd_roots_checked;
}

std::string Report::json() const {
  JsonWriter json;
  json.object([&] {
    write_coverage(json.key("coverage"), *this);
    json.key("issues").array(issues, [&](const Issue& issue) { write_issue(json, issue, target); });
    if (package) json.key("scope").object([&] { json.member("part_uris", package->part_uris); });
    json.key("source").raw(embedded::source);
    json.member("target", name_of(target));
  });
  return std::move(json).take();
}

std::string clark_name(const xml::Name& name) {
  return fmt::format("{{{}}}{}", name.namespace_(), name.local());
}

}  // namespace tavix::schema
