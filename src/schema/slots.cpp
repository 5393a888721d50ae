#include "schema/slots.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "schema/types.hpp"

namespace tavix::schema {
namespace {

using Slot = std::vector<Name>;

bool has_fixed_order(const Particle& particle) {
  return particle.kind != Particle::Kind::any && particle.kind != Particle::Kind::unknown &&
         std::ranges::all_of(particle.items, has_fixed_order);
}

/// Lays a content model out as a row of slots, noting the names whose order among each other gets lost.
class Layout {
 public:
  explicit Layout(const Particle& particle) { add(particle); }

  Slots unambiguous_slots() && {
    Slots slots;
    for (std::size_t number = 0; number < row_.size(); ++number) {
      for (const Name name : row_[number]) {
        if (slots.try_emplace(name, number).first->second != number) ambiguous_.insert(name);
      }
    }
    for (const Name name : ambiguous_) slots.erase(name);
    return slots;
  }

 private:
  void add(const Particle& particle) {
    const std::size_t first = row_.size();
    if (particle.kind == Particle::Kind::element) {
      row_.push_back({particle.element->element});
    } else if (particle.kind == Particle::Kind::sequence) {
      for (const Particle& item : particle.items) add(item);
      if (particle.may_repeat) collapse_from(first);
    } else {
      for (const Particle& alternative : particle.items) {
        const std::size_t start = row_.size();
        add(alternative);
        collapse_from(start);
      }
      merge_from(first);
    }
  }

  /// Gives up the order of the slots from `first` on, if there are several.
  void collapse_from(std::size_t first) {
    if (row_.size() <= first + 1) return;
    merge_from(first);
    ambiguous_.insert(row_.back().begin(), row_.back().end());
  }

  /// Leaves exactly one slot in place of those from `first` on.
  void merge_from(std::size_t first) {
    Slot merged;
    for (std::size_t number = first; number < row_.size(); ++number) {
      merged.insert(merged.end(), row_[number].begin(), row_[number].end());
    }
    row_.resize(first);
    row_.push_back(std::move(merged));
  }

  std::vector<Slot> row_;
  std::unordered_set<Name, NameHash> ambiguous_;
};

}  // namespace

Slots particle_slots(const Particle& particle) {
  return has_fixed_order(particle) ? Layout(particle).unambiguous_slots() : Slots{};
}

}  // namespace tavix::schema
