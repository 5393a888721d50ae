#include "schema/content_matcher.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "schema/positions.hpp"

namespace tavix::schema {
namespace {

constexpr std::size_t step_budget = 100'000;

/// All that a wildcard can ask about a child.
enum class Origin : std::uint8_t { no_namespace, parent_namespace, other_namespace };
constexpr std::size_t origin_count = 3;

Origin origin_of(const Child& child, const Type& parent) {
  if (child.uri.empty()) return Origin::no_namespace;
  return child.uri == parent.element.uri ? Origin::parent_namespace : Origin::other_namespace;
}

/// None for a constraint that is not understood.
std::optional<bool> wildcard_admits(std::string_view constraint, Origin origin) {
  if (constraint.empty() || constraint == "##any") return true;
  if (constraint == "##local") return origin == Origin::no_namespace;
  if (constraint == "##other") return origin != Origin::parent_namespace;
  if (constraint == "##targetNamespace") return origin == Origin::parent_namespace;
  return std::nullopt;
}

bool has_type(const Child& child, const TypeEntry& type) {
  return child.type != nullptr && child.type->index == type.index;
}

/// For each position, how many children in a row from there are `alike` to the first of them.
template <class Alike>
std::vector<std::size_t> run_lengths(std::span<const Child> children, Alike alike) {
  std::vector<std::size_t> lengths(children.size(), 1);
  for (std::size_t next = children.size(); next-- > 1;) {
    if (alike(children[next - 1], children[next])) lengths[next - 1] += lengths[next];
  }
  return lengths;
}

/// One match of a list of children. Trying a particle from a position is one step, and so is looking at a
/// child for an all group. Once the steps have run out nothing else can be learned, so every loop ends there.
class Match {
 public:
  Match(const Type& parent, std::span<const Child> children, Version version)
      : parent_(parent),
        children_(children),
        version_(version),
        type_runs_(run_lengths(children, [](const Child& a, const Child& b) { return a.type == b.type; })) {}

  bool consumes_all(const Particle& particle) {
    Positions ends;
    match(particle, 0, ends);
    return ends.contains(children_.size());
  }

  Gaps& gaps() { return gaps_; }

 private:
  /// Where one occurrence of a group can end from some position, and the steps it takes to find out.
  struct Outcome {
    Positions ends;
    std::size_t steps = 0;
  };

  /// Adds to `ends` every position at which `particle` can end when it begins at `start`.
  void match(const Particle& particle, std::size_t start, Positions& ends) {
    if (!spend(1)) return;
    const Occurrence& occurs = particle.at(version_);
    if (!occurs.allowed || occurs.min == 0) ends.add(start);
    if (!occurs.allowed) return;
    if (particle.require_filter) gaps_.emplace("particle:RequireFilter");
    if (particle.kind == Particle::Kind::element) {
      match_run(occurs, start, element_run(*particle.element, start), ends);
    } else if (particle.kind == Particle::Kind::any) {
      match_run(occurs, start, wildcard_run(particle.text, start), ends);
    } else if (occurs.max != 1) {
      match_repeatedly(particle, start, ends);
    } else if (occurs.min <= 1) {
      match_once(particle, start, ends);
    }
  }

  static void match_run(const Occurrence& occurs, std::size_t start, std::size_t run, Positions& ends) {
    const std::size_t fewest = std::max<std::size_t>(occurs.min, 1);
    const std::size_t most = std::min<std::size_t>(occurs.max, run);
    if (fewest <= most) ends.add({start + fewest, start + most});
  }

  std::size_t element_run(const TypeEntry& type, std::size_t start) const {
    return start < children_.size() && has_type(children_[start], type) ? type_runs_[start] : 0;
  }

  std::size_t wildcard_run(std::string_view constraint, std::size_t start) {
    if (start == children_.size()) return 0;
    const auto admits = [&](const Child& child) {
      return wildcard_admits(constraint, origin_of(child, parent_));
    };
    const std::optional<bool> first = admits(children_[start]);
    if (!first) gaps_.insert("particle:namespace:" + std::string(constraint));
    if (first != true) return 0;
    std::vector<std::size_t>& runs = wildcard_runs_[constraint];
    if (runs.empty()) {
      runs = run_lengths(children_, [&](const Child& a, const Child& b) { return admits(a) == admits(b); });
    }
    return runs[start];
  }

  /// A group whose items are optional is tried again from every earlier position in each pass. Such a repeat
  /// is charged its steps but not carried out.
  void match_repeatedly(const Particle& group, std::size_t start, Positions& ends) {
    const Occurrence& occurs = group.at(version_);
    const std::size_t size = children_.size();
    const std::size_t passes = occurs.max == Occurrence::unbounded
                                   ? size + 1
                                   : std::min<std::size_t>(occurs.max, occurs.min + size + 1);
    std::unordered_map<std::size_t, Outcome> known;
    Positions current(start);
    for (std::size_t pass = 1; pass <= passes && !current.empty(); ++pass) {
      Positions next = advance(current, [&](std::size_t position, Positions& reached) {
        const auto [found, is_new] = known.try_emplace(position);
        if (is_new) {
          found->second = outcome_of(group, position);
        } else {
          spend(found->second.steps);
        }
        reached.add(found->second.ends);
      });
      if (pass >= occurs.min) ends.add(next);
      if (next == current) return;
      current = std::move(next);
    }
  }

  Outcome outcome_of(const Particle& group, std::size_t start) {
    const std::size_t before = steps_left_;
    Outcome outcome;
    match_once(group, start, outcome.ends);
    outcome.ends.normalize();
    outcome.steps = before - steps_left_;
    return outcome;
  }

  void match_once(const Particle& group, std::size_t start, Positions& ends) {
    if (group.kind == Particle::Kind::sequence) {
      match_sequence(group, start, ends);
    } else if (group.kind == Particle::Kind::choice) {
      for (const Particle& item : group.items) match(item, start, ends);
    } else if (group.kind == Particle::Kind::all) {
      match_all(group, start, ends);
    } else {
      gaps_.insert("particle:" + std::string(group.text));
    }
  }

  void match_sequence(const Particle& sequence, std::size_t start, Positions& ends) {
    Positions current(start);
    for (const Particle& item : sequence.items) {
      current =
          advance(current, [&](std::size_t position, Positions& reached) { match(item, position, reached); });
    }
    ends.add(current);
  }

  void match_all(const Particle& all, std::size_t start, Positions& ends) {
    std::map<std::uint32_t, bool> unseen = members_of(all);
    auto missing = std::ranges::count_if(unseen, [](const auto& member) { return member.second; });
    if (missing == 0) ends.add(start);
    for (std::size_t position = start; position < children_.size() && spend(1); ++position) {
      const Type* type = children_[position].type;
      const auto member = type ? unseen.find(type->index) : unseen.end();
      if (member == unseen.end()) return;
      if (member->second) --missing;
      unseen.erase(member);
      if (missing == 0) ends.add(position + 1);
    }
  }

  /// Whether each member is required, by the index of its type.
  std::map<std::uint32_t, bool> members_of(const Particle& all) {
    std::map<std::uint32_t, bool> members;
    for (const Particle& item : all.items) {
      const Occurrence& occurs = item.at(version_);
      if (!occurs.allowed) continue;
      if (item.kind == Particle::Kind::element && occurs.min <= 1 && occurs.max == 1) {
        members[item.element->index] = occurs.min == 1;
      } else {
        gaps_.emplace("particle:all-member");
      }
    }
    return members;
  }

  /// The union of what `step` reaches from each of `positions`.
  template <class Step>
  Positions advance(const Positions& positions, Step step) {
    Positions reached;
    for (const auto [first, last] : positions.intervals()) {
      for (std::size_t position = first; position <= last; ++position) {
        step(position, reached);
        if (is_exhausted_) return {};
      }
    }
    reached.normalize();
    return reached;
  }

  bool spend(std::size_t steps) {
    if (steps <= steps_left_) {
      steps_left_ -= steps;
      return true;
    }
    steps_left_ = 0;
    is_exhausted_ = true;
    gaps_.emplace("particle:budget");
    return false;
  }

  const Type& parent_;
  std::span<const Child> children_;
  Version version_;
  std::vector<std::size_t> type_runs_;
  std::map<std::string_view, std::vector<std::size_t>> wildcard_runs_;
  std::size_t steps_left_ = step_budget;
  bool is_exhausted_ = false;
  Gaps gaps_;
};

/// One number for all that a match can learn of a child. The name of a typed child, and so its origin,
/// follows from its type.
char32_t symbol_of(const Child& child, const Type& parent) {
  if (child.type == nullptr) return static_cast<char32_t>(origin_of(child, parent));
  return static_cast<char32_t>(origin_count + child.type->index);
}

}  // namespace

ContentMatcher::Verdict ContentMatcher::matches(const Type& type, std::span<const Child> children) {
  question_.assign(1, type.index);
  for (const Child& child : children) question_.push_back(symbol_of(child, type));
  if (const auto known = answers_.find(question_); known != answers_.end()) return known->second;

  Match match(type, children, version_);
  Verdict verdict = match.consumes_all(type.particle.value()) ? Verdict::conforms : Verdict::violates;
  if (!match.gaps().empty()) verdict = Verdict::undecided;
  gaps_.merge(match.gaps());
  answers_.emplace(question_, verdict);
  return verdict;
}

}  // namespace tavix::schema
