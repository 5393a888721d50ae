#include "definitions/numbering_index.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "definitions/markup.hpp"
#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"

namespace tavix::definitions {
namespace {

using Field = NumberingIndex::Field;
using Space = NumberingIndex::Space;

/// The elements that the index keeps, and what each carries: where its values go among the lists' fields and
/// among an import's spaces, and in which radix an import reads them.
struct Kind {
  std::string_view element;
  std::array<std::string_view, 2> attributes;
  std::array<std::optional<Field>, 2> fields;
  std::array<std::optional<Space>, 2> spaces;
  int radix;
};

const std::array<Kind, 3> kept_kinds = {{
    {"num", {"numId", "durableId"}, {Field::num_id, Field::durable_id}, {Space::num, Space::durable}, 10},
    {"abstractNum",
     {"abstractNumId", {}},
     {Field::abstract_num_id, std::nullopt},
     {Space::abstract_num, std::nullopt},
     10},
    {"nsid", {"val", {}}, {std::nullopt, std::nullopt}, {Space::nsid, std::nullopt}, 16},
}};

constexpr std::string_view field_element(Field field) {
  return field == Field::abstract_num_id ? "abstractNum" : "num";
}

constexpr std::string_view field_attribute(Field field) {
  switch (field) {
    case Field::num_id: return "numId";
    case Field::abstract_num_id: return "abstractNumId";
    case Field::durable_id: return "durableId";
  }
  return {};
}

std::optional<std::uint8_t> kept_kind(const Document& doc, NodeId id) {
  for (std::size_t kind = 0; kind < kept_kinds.size(); ++kind) {
    if (doc.is(id, ns::w, kept_kinds[kind].element)) return static_cast<std::uint8_t>(kind);
  }
  return std::nullopt;
}

/// Counts a value in, or with a negative `change` out. An import needs no holders.
template <class Column>
void count_value(Column& column, const std::optional<std::string>& text, std::optional<std::int64_t> value,
                 NodeId id, int change, bool with_holders) {
  if (!text) {
    column.missing += change;
  } else if (!value) {
    column.malformed += change;
  } else if (change > 0) {
    column.census.insert(*value);
    if (with_holders) column.holders[*value].push_back(id);
  } else {
    column.census.erase(*value);
    if (!with_holders) return;
    const auto holders = column.holders.find(*value);
    expect(holders != column.holders.end(), "A value is counted out of the holders that counted it in");
    std::erase(holders->second, id);
    if (holders->second.empty()) column.holders.erase(holders);
  }
}

std::optional<std::int64_t> as_number(const std::optional<std::string>& text) {
  return text ? parse_integer<std::int64_t>(xml::trimmed(*text)) : std::nullopt;
}

std::optional<std::int64_t> as_integer(const std::optional<std::string>& text, int radix) {
  return text ? parse_integer<std::int64_t>(*text, radix) : std::nullopt;
}

}  // namespace

const std::vector<NodeId>* NumberingIndex::holding(Field field, std::int64_t value) const {
  static const std::vector<NodeId> none;
  const Column& column = lists_[static_cast<std::size_t>(field)];
  if (column.missing > 0 || column.malformed > 0) return nullptr;
  const std::vector<NodeId>* found = find_value(column.holders, value);
  return found != nullptr ? found : &none;
}

const NumberSet* NumberingIndex::values(Field field) const {
  const Column& column = lists_[static_cast<std::size_t>(field)];
  return column.malformed > 0 ? nullptr : &column.census;
}

bool NumberingIndex::needs_walk() const noexcept {
  return std::ranges::any_of(spaces_, [](const Column& column) { return column.malformed > 0; });
}

void NumberingIndex::read(const Document& doc) {
  entries_.clear(doc.slot_count());
  lists_ = {};
  spaces_ = {};
  if (doc.find_element(doc.root()) == nullptr) return;
  for (const NodeId id : doc.descendants(doc.root())) enter(doc, id);
}

void NumberingIndex::refresh(const Document& doc, NodeId id) {
  forget(id);
  if (doc.find_element(id) != nullptr) enter(doc, id);
}

void NumberingIndex::enter(const Document& doc, NodeId id) {
  const std::optional<std::uint8_t> kind = kept_kind(doc, id);
  if (!kind) return;
  Entry entry{{}, *kind, doc.parent(id) == doc.root()};
  for (std::size_t i = 0; i < 2; ++i) {
    const std::string_view attribute = kept_kinds[*kind].attributes[i];
    if (attribute.empty()) continue;
    if (const auto text = text::word_attribute(doc, id, attribute)) entry.values[i] = std::string(*text);
  }
  count(id, entry, 1);
  entries_.insert(id, std::move(entry));
}

void NumberingIndex::forget(NodeId id) {
  const Entry* found = entries_.find(id);
  if (found == nullptr) return;
  count(id, *found, -1);
  entries_.erase(id);
}

void NumberingIndex::count(NodeId id, const Entry& entry, int change) {
  const Kind& kind = kept_kinds[entry.kind];
  for (std::size_t i = 0; i < 2; ++i) {
    const std::optional<std::string>& text = entry.values[i];
    if (const std::optional<Field> field = kind.fields[i]; field && entry.at_root) {
      count_value(lists_[static_cast<std::size_t>(*field)], text, as_number(text), id, change, true);
    }
    if (const std::optional<Space> space = kind.spaces[i]; space && text) {
      count_value(spaces_[static_cast<std::size_t>(*space)], text, as_integer(text, kind.radix), id, change,
                  false);
    }
  }
}

std::optional<NodeId> find_list(const Document& doc, Field field, std::int64_t value) {
  using Found = std::optional<std::vector<NodeId>>;
  const Found found = NumberingIndex::with(
      doc, [] { return Found(); },
      [&](const NumberingIndex& index) -> Found {
        const std::vector<NodeId>* holders = index.holding(field, value);
        return holders != nullptr ? std::optional(*holders) : std::nullopt;
      });
  if (!found) return find_id(doc, doc.root(), field_element(field), field_attribute(field), value);
  if (found->size() > 1) throw Error::invalid("Multiple {} IDs", field_element(field));
  return found->empty() ? std::nullopt : std::optional(found->front());
}

std::int64_t next_list_id(const Document& doc, Field field, std::int64_t start) {
  using Free = std::optional<std::int64_t>;
  const Free free = NumberingIndex::with(
      doc, [] { return Free(); },
      [&](const NumberingIndex& index) -> Free {
        const NumberSet* values = index.values(field);
        if (values == nullptr) return std::nullopt;
        return values->next_absent(start).value_or(std::numeric_limits<std::int64_t>::max());
      });
  if (!free) return next_id(doc, doc.root(), field_element(field), field_attribute(field), start);
  check_range(field_attribute(field), *free);
  return *free;
}

}  // namespace tavix::definitions
