#include "comments/keys.hpp"

#include <ranges>

#include "definitions/markup.hpp"
#include "platform/ascii.hpp"
#include "platform/unicode.hpp"
#include "text/word.hpp"

namespace tavix::comments {
namespace {

[[noreturn]] void refuse_linkage_id() { throw Error::invalid("Invalid comment linkage ID"); }

}  // namespace

std::int64_t comment_id(const Document& doc, NodeId comment) {
  return text::required_id(doc, comment, "comment");
}

std::optional<NodeId> last_paragraph(const Document& doc, NodeId comment) {
  std::optional<NodeId> last;
  for (const NodeId id : doc.descendants(comment)) {
    if (doc.is(id, ns::w, "p")) last = id;
  }
  return last;
}

std::string key_of(const Document& doc, NodeId comment) {
  const std::optional<NodeId> paragraph = last_paragraph(doc, comment);
  return std::string(paragraph ? doc.attribute(*paragraph, ns::w14, "paraId").value_or("") : "");
}

void set_paragraph_id(Document& doc, NodeId paragraph, std::string_view value) {
  const std::string prefix = doc.set_attribute_ns(paragraph, ns::w14, "paraId", value, "w14");
  auto ignorable = unicode::tokens(doc.attribute(paragraph, ns::mc, "Ignorable").value_or(""));
  if (contains(ignorable, prefix)) return;
  ignorable.emplace_back(prefix);
  doc.set_attribute_ns(paragraph, ns::mc, "Ignorable", joined(ignorable, " "), "mc");
}

std::int64_t linkage_id(std::string_view text) {
  const std::optional<std::int64_t> id = parse_integer<std::int64_t>(text);
  if (!id) refuse_linkage_id();
  return *id;
}

std::string HexadecimalIds::draw() {
  // Each part is read under its own lock, one at a time; the ids drawn so far count as one more part.
  std::vector<std::pair<Kind, const Xml*>> pools;
  for (std::size_t kind = 0; kind < trees_.size(); ++kind) {
    if (trees_[kind]) pools.emplace_back(static_cast<Kind>(kind), &*trees_[kind]);
  }
  const auto in_index = [&](std::pair<Kind, const Xml*> pool, auto&& use) {
    const xml::XmlRead doc = pool.second->read();
    return with_part_index(*doc, pool.first, [&](const PartIndex& index) { return use(index); });
  };
  for (const auto& pool : pools) {
    if (in_index(pool, [&](const PartIndex& index) { return index.malformed(pool_) > 0; })) {
      refuse_linkage_id();
    }
  }
  pools.emplace_back(Kind::comments, nullptr);
  const std::int64_t id =
      first_absent_in_all(pools, 1, [&](std::pair<Kind, const Xml*> pool, std::int64_t from) {
        if (pool.second == nullptr) return drawn_.first_absent(from);
        return in_index(pool, [&](const PartIndex& index) { return index.pool(pool_).first_absent(from); });
      });
  drawn_.insert(id);
  if (id > definitions::max_number) throw Error::invalid("No available paragraph/durable ID");
  return definitions::hexadecimal_id(id);
}

void Index::add(std::string_view value, NodeId id) {
  if (!value.empty()) elements_[ascii::lowered(value)].push_back(id);
}

std::span<const NodeId> Index::all(std::string_view value) const {
  const std::vector<NodeId>* found = find_value(elements_, ascii::lowered(value));
  if (found == nullptr) return {};
  return *found;
}

std::optional<NodeId> Index::only(std::string_view value, std::string_view label) const {
  const std::span<const NodeId> found = all(value);
  if (found.empty()) return std::nullopt;
  if (found.size() > 1) throw Error::invalid("Ambiguous {}", label);
  return found.front();
}

void Index::check_unique(std::string_view label) const {
  for (const std::string& value : std::views::keys(elements_)) only(value, label);
}

}  // namespace tavix::comments
