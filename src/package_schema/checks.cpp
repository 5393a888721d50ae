#include "package_schema/checks.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "platform/containers.hpp"
#include "platform/json_writer.hpp"

namespace tavix::package_schema {
namespace {

using Member = std::pair<std::string_view, std::optional<std::string_view>>;

/// A JSON object of texts and nulls. Requires the keys in ascending order.
std::string record(std::initializer_list<Member> members) {
  JsonWriter json;
  json.object([&] {
    for (const auto& [key, value] : members) json.member(key, value);
  });
  return std::move(json).take();
}

std::string name_json(schema::Name name) { return to_json(std::array{name.uri, name.local}); }

std::optional<std::string_view> name_of(const PartType* type) {
  return type != nullptr ? std::optional(type->name) : std::nullopt;
}

class Checker {
 public:
  Checker(PackageData& data, schema::Version target) : data_(data), target_(target) {}

  Findings run(std::span<const RelatedPart> parts) && {
    for (const RelatedPart& part : parts) {
      report_missing_targets(part);
      check_relationships(part);
    }
    for (const RelatedPart& part : parts) {
      if (!part.is_package_root()) check_part(part);
    }
    check_archive();

    const bool is_complete = scope_.incomplete_dependencies.empty() && mistyped_.empty();
    return {{.target = target_,
             .issues = std::move(issues_),
             .gaps = std::move(gaps_),
             .package = std::move(scope_)},
            std::move(trees_),
            is_complete};
  }

 private:
  bool is_available(const PartType& type) const { return type.version <= target_; }

  void report_missing_targets(const RelatedPart& part) {
    for (const Entry& entry : part.entries) {
      if (!entry.problem) continue;
      const std::string problem = record({{"error", entry.problem},
                                          {"part_uri", part.uri},
                                          {"relationship_id", entry.relationship->id},
                                          {"target", entry.relationship->target}});
      scope_.incomplete_dependencies.push_back(problem);
      package_issue(part, "relationship-target", to_json("readable internal relationships"), problem);
    }
  }

  void check_relationships(const RelatedPart& part) {
    const Rules& permitted = rules(part.type);
    std::unordered_map<const Rule*, std::size_t> counts;
    for (const Entry& entry : part.entries) {
      if (!entry.part_uri) continue;
      const Rule* rule = find_value(permitted, entry.type);
      if (rule == nullptr) {
        check_unlisted(part, entry);
      } else if (is_available(*rule->type)) {
        ++counts[rule];
        check_content_type(part, *entry.part_uri, *rule);
      }
    }
    for (const auto& [type, rule] : permitted) {
      if (is_available(*rule.type)) check_cardinality(part, type, *rule.occurrence, counts[&rule]);
    }
  }

  /// A relationship that the catalogue knows nothing of is an extension, and no error.
  void check_unlisted(const RelatedPart& source, const Entry& entry) {
    const auto is_known = [&](const PartType* type) { return is_available(*type); };
    if (source.type == nullptr || std::ranges::none_of(types_reached_by(entry.type), is_known)) return;
    package_issue(source, "part-not-allowed",
                  to_json(fmt::format("a permitted {} relationship", source.type->name)),
                  record({{"id", entry.relationship->id},
                          {"part_name", name_of(entry.part_type)},
                          {"part_uri", entry.part_uri},
                          {"target", entry.relationship->target},
                          {"target_mode", package::name_of(entry.relationship->target_mode)},
                          {"type", entry.type}}));
  }

  void check_content_type(const RelatedPart& source, std::string_view uri, const Rule& rule) {
    const std::string content_type = data_.content_type(uri);
    if (!rule.occurrence->has_fixed_content || content_type == rule.type->content_type) return;
    package_issue(source, "part-content-type", to_json(rule.type->content_type),
                  record({{"content_type", content_type}, {"part_uri", uri}}));
    mistyped_.insert(uri);
  }

  void check_cardinality(const RelatedPart& source, std::string_view type,
                         const schema::ChildPart& occurrence, std::size_t count) {
    if (count > 1 && !occurrence.may_repeat) {
      package_issue(source, "part-cardinality", to_json(fmt::format("at most one {}", type)), to_json(count));
    } else if (count == 0 && occurrence.is_required) {
      package_issue(source, "part-required", to_json(fmt::format("at least one {}", type)), to_json(count));
    }
  }

  void check_part(const RelatedPart& part) {
    if (mistyped_.contains(part.uri) || (part.type != nullptr && !is_available(*part.type))) {
      gap("unchecked-part", part);
    } else if (part.type == nullptr) {
      gap("opaque-part", part);
    } else if (part.type->root || part.type->root_element) {
      check_xml_part(part);
    }
  }

  void check_xml_part(const RelatedPart& part) {
    const std::optional<Xml> tree = load(part);
    if (!tree) return;
    check_root(part, *tree->read());
    scope_.part_uris.emplace_back(part.uri);
    trees_.emplace(part.uri, *tree);
  }

  std::optional<Xml> load(const RelatedPart& part) {
    try {
      return data_.load_xml(part.uri);
    } catch (const Error& error) {
      unreadable(part.uri, error.message());
      package_issue(part, "part-xml", to_json("well-formed XML"), to_json(error.message()));
      return std::nullopt;
    }
  }

  void check_root(const RelatedPart& part, const Document& doc) {
    const schema::Name actual = schema::expanded(doc.element(doc.root()).name);
    const std::optional<schema::Name> expected = find_part_root(*part.type);
    if (!expected) {
      gap("unknown-part-root", part);
    } else if (actual.uri.starts_with(ns::strict_prefix)) {
      gap("strict-part-root", part);
    } else if (actual != *expected) {
      package_issue(part, "part-root", name_json(*expected), name_json(actual));
    }
  }

  void check_archive() {
    for (const auto& [location, message] : data_.damaged_entries()) {
      unreadable(location, message);
      issues_.push_back({.rule_id = "archive-integrity",
                         .category = schema::Category::package,
                         .expected = to_json("readable payload with matching CRC and size"),
                         .actual = to_json(message),
                         .provenance = record({{"source", "ZIP"}}),
                         .part_uri = location});
    }
  }

  /// `expected` and `actual` are JSON text.
  void package_issue(const RelatedPart& part, std::string_view rule_id, std::string expected,
                     std::string actual) {
    const std::string path = fmt::format("data/parts/{}.json", name_of(part.type).value_or("None"));
    issues_.push_back({.rule_id = std::string(rule_id),
                       .category = schema::Category::package,
                       .expected = std::move(expected),
                       .actual = std::move(actual),
                       .provenance = record({{"path", path}}),
                       .part_uri = std::string(part.uri)});
  }

  void unreadable(std::string_view uri, std::string_view message) {
    scope_.incomplete_dependencies.push_back(record({{"error", message}, {"part_uri", uri}}));
  }

  void gap(std::string_view kind, const RelatedPart& part) {
    gaps_.insert(fmt::format("{}:{}", kind, part.uri));
  }

  PackageData& data_;
  schema::Version target_;
  std::vector<schema::Issue> issues_;
  schema::Gaps gaps_;
  schema::PackageScope scope_;
  Trees trees_;
  std::unordered_set<std::string_view> mistyped_;  ///< Parts whose content type is not that of their type.
};

}  // namespace

Findings check_package(PackageData& data, std::span<const RelatedPart> parts, schema::Version target) {
  return Checker(data, target).run(parts);
}

}  // namespace tavix::package_schema
