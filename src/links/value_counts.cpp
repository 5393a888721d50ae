#include "links/value_counts.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/containers.hpp"
#include "xml/cache.hpp"

namespace tavix::links {
namespace {

/// The distinct values of every element, with the number of elements that carry each.
class ValueCounts {
 public:
  explicit ValueCounts(const Document& doc) : of_slot_(doc.slot_count(), Held{}) {
    for (const NodeId id : doc.descendants(doc.root())) read(doc, id);
  }

  /// Reads one element again, or forgets it.
  void refresh(const Document& doc, NodeId id) {
    // A node that a refused edit added is noted although its slot is gone again.
    if (xml::slot_of(id) >= of_slot_.size()) {
      of_slot_.resize(std::max(doc.slot_count(), xml::slot_of(id) + 1), Held{});
    }
    forget(id);
    if (doc.find_element(id) != nullptr) read(doc, id);
    if (unused_ > 4096 && unused_ > held_.size() / 2) compact();
  }
  std::size_t size() const noexcept { return of_slot_.size(); }

  bool operator==(const ValueCounts& other) const { return counts_ == other.counts_; }

  std::size_t count(std::string_view value) const {
    const std::uint32_t* found = find_value(counts_, value);
    return found == nullptr ? 0 : *found;
  }

 private:
  using Counted = StringMap<std::uint32_t>::value_type;

  /// Where the values of one element lie in `held_`.
  struct Held {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
  };

  void read(const Document& doc, NodeId id) {
    const xml::AttributeList& attributes = doc.find_element(id)->attributes;
    const auto first = static_cast<std::uint32_t>(held_.size());
    for (auto each = attributes.begin(); each != attributes.end(); ++each) {
      const std::string_view value = each->value;
      const bool repeated = std::any_of(
          attributes.begin(), each, [&](const xml::Attribute& earlier) { return earlier.value == value; });
      if (repeated) continue;
      auto counted = counts_.find(value);
      if (counted == counts_.end()) counted = counts_.emplace(std::string(value), 0).first;
      ++counted->second;
      held_.push_back(&*counted);
    }
    of_slot_[xml::slot_of(id)] = {first, static_cast<std::uint32_t>(held_.size()) - first};
  }

  void forget(NodeId id) {
    Held& held = of_slot_[xml::slot_of(id)];
    for (Counted* counted : std::span(held_).subspan(held.first, held.count)) {
      if (--counted->second == 0) counts_.erase(counted->first);
    }
    unused_ += held.count;
    held = {};
  }

  /// Drops the entries of `held_` that belonged to elements read again since.
  void compact() {
    std::vector<Counted*> kept;
    kept.reserve(held_.size() - unused_);
    for (Held& held : of_slot_) {
      const auto first = static_cast<std::uint32_t>(kept.size());
      kept.insert(kept.end(), held_.begin() + held.first, held_.begin() + held.first + held.count);
      held.first = first;
    }
    held_ = std::move(kept);
    unused_ = 0;
  }

  StringMap<std::uint32_t> counts_;
  std::vector<Counted*> held_;
  std::vector<Held> of_slot_;
  std::size_t unused_ = 0;  ///< Entries of `held_` that no element holds any more.
};

}  // namespace

std::size_t elements_with_value(const Document& doc, std::string_view value) {
  const auto walk = [&] {
    return static_cast<std::size_t>(std::ranges::count_if(doc.descendants(doc.root()), [&](NodeId id) {
      const xml::AttributeList& attributes = doc.element(id).attributes;
      return std::ranges::any_of(attributes, [&](const xml::Attribute& each) { return each.value == value; });
    }));
  };
  return xml::walk_then_consult<ValueCounts>(doc, walk,
                                             [&](const ValueCounts& counts) { return counts.count(value); });
}

}  // namespace tavix::links
