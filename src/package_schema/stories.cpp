#include "package_schema/stories.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "package_schema/related_parts.hpp"

namespace tavix::package_schema {
namespace {

/// Where the parts of one type keep their stories.
struct StoryContainer {
  std::string_view part_type;
  std::optional<std::string_view> child;  ///< Of the document element; none when that is the story itself.
};

constexpr auto story_containers = std::to_array<StoryContainer>({
    {"MainDocumentPart", std::nullopt},
    {"HeaderPart", std::nullopt},
    {"FooterPart", std::nullopt},
    {"FootnotesPart", "footnote"},
    {"EndnotesPart", "endnote"},
    {"WordprocessingCommentsPart", "comment"},
});

/// Null for a type that holds no stories.
const StoryContainer* story_container(const PartType* type) {
  if (type == nullptr) return nullptr;
  const auto* found = std::ranges::find(story_containers, type->name, &StoryContainer::part_type);
  return found == story_containers.end() ? nullptr : found;
}

void check_story_targets(const RelatedPart& part) {
  for (const Entry& entry : part.entries) {
    if (!entry.part_uri && story_container(entry.part_type) != nullptr) {
      throw Error::invalid("Cannot read story target {} from {}", entry.relationship->target, part.uri);
    }
  }
}

std::vector<NodeId> stories_in(const Document& doc, const StoryContainer& container) {
  if (!container.child) return {doc.root()};
  std::vector<NodeId> stories;
  for (const NodeId id : doc.children(doc.root())) {
    if (doc.is(id, ns::w, *container.child)) stories.push_back(id);
  }
  return stories;
}

bool has_stories(const Document& doc, const StoryContainer& container) {
  return !container.child || std::ranges::any_of(doc.children(doc.root()), [&](NodeId id) {
    return doc.is(id, ns::w, *container.child);
  });
}

}  // namespace

std::vector<StoryNode> story_nodes(PackageData& data) {
  std::vector<StoryNode> nodes;
  for (const RelatedPart& part : related_parts(data)) {
    check_story_targets(part);
    const StoryContainer* container = story_container(part.type);
    if (container == nullptr) continue;
    const std::vector<NodeId> stories = stories_in(*data.load_xml(part.uri).read(), *container);
    for (const NodeId id : stories) nodes.push_back({std::string(part.uri), id});
  }
  return nodes;
}

std::vector<std::string> story_parts(PackageData& data) {
  std::vector<std::string> uris;
  for (const RelatedPart& part : related_parts(data)) {
    check_story_targets(part);
    const StoryContainer* container = story_container(part.type);
    if (container == nullptr) continue;
    if (has_stories(*data.load_xml(part.uri).read(), *container) &&
        (uris.empty() || uris.back() != part.uri)) {
      uris.emplace_back(part.uri);
    }
  }
  return uris;
}

std::vector<std::pair<Part, NodeId>> package_stories(const Package& package) {
  std::vector<std::pair<Part, NodeId>> stories;
  for (const StoryNode& story : package.lock(story_nodes)) {
    stories.emplace_back(package.part(story.uri), story.id);
  }
  return stories;
}

}  // namespace tavix::package_schema
