#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>

#include "platform/error.hpp"
#include "xml/document.hpp"

/// What the layers above keep about a tree between calls, and the one way in which each of them stays true
/// of the tree. A cache holds a state, which reads what it keeps from the tree and follows the tree's edits
/// through its journal:
///
///     explicit State(const Document& doc, const Context&... context);  // a fresh reading
///     bool catch_up(const Document& doc, std::span<const NodeId> touched);
///     std::size_t size() const;
///
/// `catch_up` is handed the nodes that the journal noted since the state was last in step, in order and
/// possibly repeated, and returns false where only a fresh reading tells what changed; the state may then be
/// left half-changed, for it is dropped. A state that reads each node on its own may have
/// `void refresh(const Document&, NodeId)` in its place, which reads one noted node again, dead or alive.
/// `size()` is about how many nodes a fresh reading reads: a state that walks the whole tree to find a few
/// entries counts the tree's slots, not its entries. A state more than `size()` plus `catch_up_slack` entries
/// behind is read again, which costs no more than the entries would. A state that answers for one context at
/// a time says so with `bool serves(const Context&...) const`, and may widen itself in place with `void
/// serve(const Document&, const Context&...)` where it is asked under the tree's exclusive lock alone;
/// without `serve` it is read again for the new context.
///
/// Readers of one tree share its caches. A cache hands out its state as a snapshot that no one changes: one
/// that is up to date is handed out under a shared lock; bringing it up to date takes the exclusive lock, and
/// changes the state in place only where no snapshot of it is held, else reads it afresh. The lock is held
/// for the cache's own work alone: what a caller does with a snapshot runs after it is released, so that a
/// caller may ask any cache again, this one included.
///
/// A cache may give nothing at first (`get_after_first`, `get_after_walks`, `walk_then_consult`): the caller
/// walks the tree as far as its answer instead, and the state is read only once the walks have cost about as
/// much, so that a tree asked a few times costs what the walks touch.
///
/// What a cache follows is a tree by default. It may follow any source whose `revision()` rises with each
/// change to what its states read: a state of such a source, which has no journal, is read afresh whenever
/// the revision moves, and needs neither `catch_up` nor `size`.
///
/// The caller holds the tree's lock, shared or exclusive, for as long as it holds a snapshot. Built with
/// `TAVIX_CHECK_CACHES`, each state that a cache hands out is compared, with `==`, with a fresh reading for
/// the same context, once for each state that catching up or widening made and each context that it is asked
/// for in turn: a difference, or a fresh reading that throws, is an internal error. `==` holds where both
/// give the same answers.
namespace tavix::xml {

/// How many journal entries beyond its size a state may be behind and still catch up entry by entry.
inline constexpr std::size_t catch_up_slack = 64;

#ifdef TAVIX_CHECK_CACHES
inline constexpr bool check_caches = true;
#else
inline constexpr bool check_caches = false;
#endif

/// A source whose edits are noted in a journal, through which its states catch up: a tree.
template <class Source>
concept Journaled = requires(const Source& source) { source.journal(); };

template <class State, class Source>
concept CatchesUp = requires(State& state, const Source& source, std::span<const NodeId> touched) {
  { state.catch_up(source, touched) } -> std::same_as<bool>;
};

template <class State, class Source>
concept Refreshes = requires(State& state, const Source& source, NodeId id) { state.refresh(source, id); };

template <class State, class Source, class... Context>
concept CacheState = std::constructible_from<State, const Source&, const Context&...> &&
                     (!Journaled<Source> || ((CatchesUp<State, Source> || Refreshes<State, Source>) &&
                                             requires(const State& state) {
                                               { state.size() } -> std::convertible_to<std::size_t>;
                                             }));

template <class State, class Source = Document>
class Cache {
 public:
  using Snapshot = std::shared_ptr<const State>;

  /// The state, up to date, read afresh where it must be.
  template <class... Context>
    requires CacheState<State, Source, Context...>
  Snapshot get(const Source& source, const Context&... context) {
    return obtain(source, 0, context...);
  }

  /// `get`, but the first time the tree is asked, none, and nothing is read: the caller walks the tree
  /// instead, so that a tree that is asked once costs no more than a walk through it.
  template <class... Context>
    requires CacheState<State, Source, Context...>
  Snapshot get_after_first(const Source& source, const Context&... context) {
    return get_after_walks(source, 1, context...);
  }

  /// `get`, but none while the walks made in its place, each ask counting as one step, have taken fewer
  /// than `budget` steps: the caller walks instead, and tells `walked` how many steps a walk took, so that a
  /// tree that is asked a few times costs what those walks touch, and one asked often costs about one reading
  /// more than its index.
  template <class... Context>
    requires CacheState<State, Source, Context...>
  Snapshot get_after_walks(const Source& source, std::size_t budget, const Context&... context) {
    return obtain(source, budget, context...);
  }

  void walked(std::size_t steps) noexcept { walked_.fetch_add(steps, std::memory_order_relaxed); }

  /// The state up to date if it is kept and can catch up, else none; reads nothing afresh.
  template <class... Context>
    requires CacheState<State, Source, Context...>
  Snapshot kept(const Source& source, const Context&... context) {
    return obtain(source, never, context...);
  }

  /// Has `change` bring the state into step with edits that the caller made and knows of: `change(State&,
  /// touched)`, `touched` being what the journal noted since, or `change(State&)` where the source has no
  /// journal. Where `change` returns false, or a snapshot of the state is held, or nothing is kept, or the
  /// state is too far behind, it is dropped, to be read afresh.
  template <class Change>
  void update(const Source& source, Change&& change) {
    const Stamp stamp = stamp_of(source);
    const std::unique_lock lock(mutex_);
    if (!state_ || !unshared()) return drop();
    try {
      if constexpr (Journaled<Source>) {
        const std::optional<std::span<const NodeId>> touched = source.journal().since(stamp_.cursor);
        if (!touched || behind(*touched) || !change(*state_, *touched)) return drop();
      } else {
        if (!change(*state_)) return drop();
      }
    } catch (...) {
      drop();
      throw;
    }
    settle(stamp);
  }

 private:
  /// A budget of walks that never builds the state.
  static constexpr std::size_t never = std::numeric_limits<std::size_t>::max();

  /// No context compared yet.
  static constexpr std::size_t none = 0;

  /// Where the source stood when a state was last in step with it.
  struct Stamp {
    std::uint64_t revision = 0;
    Journal::Cursor cursor = 0;
  };

  /// Taken before the source is read, so that an edit made meanwhile, by a holder of another lock than the
  /// caller's, is seen next time.
  static Stamp stamp_of(const Source& source) {
    if constexpr (Journaled<Source>) {
      return {source.revision(), source.journal().follow()};
    } else {
      return {source.revision()};
    }
  }

  template <class... Context>
  Snapshot obtain(const Source& source, std::size_t budget, const Context&... context) {
    // A walk in place of a state that was never read, or was dropped, needs no lock: a state read meanwhile
    // by another caller gives what the walk gives.
    if (!kept_.load(std::memory_order_acquire) && (budget == never || walks_first(budget))) return nullptr;
    {
      const std::shared_lock lock(mutex_);
      if (current(source, context...)) return checked(source, state_, context...);
    }
    const std::unique_lock lock(mutex_);
    if (current(source, context...)) return checked(source, state_, context...);
    if (state_ && stamp_.revision != source.revision() && (!unshared() || !catch_up(source))) drop();
    if (state_ && !serves(*state_, context...) && !widen(source, context...)) drop();
    if (state_) return checked(source, state_, context...);
    if (budget == never) return nullptr;  // Asked what is kept, which is no walk.
    if (walks_first(budget)) return nullptr;
    const Stamp stamp = stamp_of(source);
    state_ = std::make_shared<State>(source, context...);
    kept_.store(true, std::memory_order_release);
    settle(stamp);
    return state_;
  }

  /// Whether the walks have cost less than `budget`, and so the caller walks again, which counts as a step.
  bool walks_first(std::size_t budget) noexcept {
    if (walked_.load(std::memory_order_relaxed) >= budget) return false;
    walked(1);
    return true;
  }

  template <class... Context>
  bool current(const Source& source, const Context&... context) const {
    return state_ && stamp_.revision == source.revision() && serves(*state_, context...);
  }

  template <class... Context>
  static bool serves(const State& state, const Context&... context) {
    if constexpr (requires { state.serves(context...); }) {
      return state.serves(context...);
    } else {
      return true;
    }
  }

  /// Has a state that is in step with the tree serve another context in place. False where it cannot.
  template <class... Context>
  bool widen(const Source& source, const Context&... context) {
    if constexpr (requires(State& state) { state.serve(source, context...); }) {
      if (!unshared()) return false;
      compared_ = none;
      try {
        state_->serve(source, context...);
      } catch (...) {
        drop();
        throw;
      }
      return true;
    } else {
      return false;
    }
  }

  /// Under the exclusive lock, with a state that no snapshot shares. A state whose source has no journal
  /// cannot catch up.
  bool catch_up(const Source& source) {
    if constexpr (Journaled<Source>) {
      const Stamp stamp = stamp_of(source);
      const std::optional<std::span<const NodeId>> touched = source.journal().since(stamp_.cursor);
      if (!touched || behind(*touched)) return false;
      try {
        if constexpr (CatchesUp<State, Source>) {
          if (!state_->catch_up(source, *touched)) return false;
        } else {
          for (const NodeId id : *touched) state_->refresh(source, id);
        }
      } catch (...) {
        drop();
        throw;
      }
      settle(stamp);
      return true;
    } else {
      return false;
    }
  }

  /// Whether catching up entry by entry would cost more than reading afresh.
  bool behind(std::span<const NodeId> touched) const {
    return touched.size() > state_->size() + catch_up_slack;
  }

  void settle(const Stamp& stamp) {
    compared_ = none;
    stamp_ = stamp;
  }

  void drop() noexcept {
    state_.reset();
    kept_.store(false, std::memory_order_release);
  }

  /// Whether the cache holds the one reference to its state, which it may then change. What the holders of
  /// the others read of it came before: a state that is behind the tree was let go by its readers before the
  /// edit, which the tree's lock orders, and one is widened only under the tree's exclusive lock.
  bool unshared() const noexcept { return state_.use_count() == 1; }

  template <class... Context>
  Snapshot checked(const Source& source, Snapshot state, const Context&... context) {
    if constexpr (check_caches) {
      static_assert(std::equality_comparable<State>, "Each state can be compared with a fresh reading");
      // Once for each state that the cache came to, since it stays as it is while the tree does, and again
      // for each other context that it is asked for: a state that serves several (a table's rows and its
      // grid, the custom XML items read so far) answers for each what a fresh reading for it gives.
      const std::size_t asked = context_hash(context...);
      if (compared_.exchange(asked) == asked) return state;
      const auto fresh = [&] {
        try {
          return State(source, context...);
        } catch (const Error& error) {
          internal_error("A fresh reading gives what a kept state gives, not: " + error.message());
        }
      };
      if (!(*state == fresh())) {
        internal_error(std::string("A kept state is what a fresh reading gives: ") + typeid(State).name());
      }
    }
    return state;
  }

  /// Stands for a context among those that a state was compared for; never `none`.
  template <class... Context>
  static std::size_t context_hash(const Context&... context) {
    std::size_t hash = 0xcbf29ce484222325U;
    ((hash = (hash ^ std::hash<Context>{}(context)) * 0x100000001b3U), ...);
    return hash == none ? hash + 1 : hash;
  }

  std::shared_mutex mutex_;
  std::shared_ptr<State> state_;         ///< None until read, and once dropped.
  std::atomic<bool> kept_ = false;       ///< Whether `state_` is set, for a walk that takes no lock.
  Stamp stamp_;                          ///< Of the source, when `state_` was last in step.
  std::atomic<std::size_t> walked_ = 0;  ///< The steps of the walks made in place of the state.
  /// The context last compared with a fresh reading since the state last changed, or `none`.
  std::atomic<std::size_t> compared_ = none;
};

/// Whether two maps hold the same keys, each with the same nodes in any order: `==` of states that file
/// nodes in the order in which they met them.
template <class Map>
bool same_filing(const Map& a, const Map& b) {
  const auto sorted = [](auto nodes) {
    std::ranges::sort(nodes);
    return nodes;
  };
  return a.size() == b.size() && std::ranges::all_of(a, [&](const auto& entry) {
           const auto other = b.find(entry.first);
           return other != b.end() && sorted(entry.second) == sorted(other->second);
         });
}

/// The node that a key of `Caches` names.
inline NodeId node_of(NodeId id) noexcept { return id; }
template <class Tag>
NodeId node_of(const std::pair<NodeId, Tag>& key) noexcept {
  return key.first;
}

/// A cache for each of some nodes of a tree (a story, a table), by a key that names the node. The caches of
/// nodes that are gone are dropped when there are twice as many caches as after the last such sweep, so that
/// a tree whose nodes come and go keeps about as many caches as it has live nodes asked about, at a constant
/// cost for each new one.
template <class Key, class State>
class Caches {
 public:
  /// The cache of `key`, made on first use. It lasts as long as the handle, dropped or not.
  std::shared_ptr<Cache<State>> operator()(const Document& doc, const Key& key) {
    if (auto found = find(key)) return found;
    const std::unique_lock lock(mutex_);
    if (caches_.size() >= 2 * kept_ + few) {
      std::erase_if(caches_, [&](const auto& each) { return doc.find(node_of(each.first)) == nullptr; });
      kept_ = caches_.size();
    }
    auto& cache = caches_[key];
    if (!cache) cache = std::make_shared<Cache<State>>();
    return cache;
  }

  /// None when `key` has no cache.
  std::shared_ptr<Cache<State>> find(const Key& key) {
    const std::shared_lock lock(mutex_);
    const auto found = caches_.find(key);
    return found == caches_.end() ? nullptr : found->second;
  }

  /// Drops the cache of a node that is gone.
  void erase(const Key& key) {
    const std::unique_lock lock(mutex_);
    caches_.erase(key);
  }

 private:
  /// Up to this many caches are kept without a sweep.
  static constexpr std::size_t few = 32;

  std::shared_mutex mutex_;
  std::map<Key, std::shared_ptr<Cache<State>>> caches_;
  std::size_t kept_ = 0;  ///< How many were left by the last sweep.
};

/// `use(const State&)` on the state of the tree's cache, or `walk()` the first time the tree is asked; both
/// give the same answer. Neither runs under the cache's lock.
template <class State, class Walk, class Use, class... Context>
auto walk_then_consult(const Document& doc, Walk&& walk, Use&& use, const Context&... context) {
  auto& cache = doc.annex().get<Cache<State>>();
  const typename Cache<State>::Snapshot state = cache.get_after_first(doc, context...);
  if (!state) return std::forward<Walk>(walk)();
  return std::forward<Use>(use)(*state);
}

/// How many walks through a tree cost about as much as reading a state of that type: two, unless the state
/// says otherwise with `static constexpr std::size_t walks_per_reading`.
template <class State>
constexpr std::size_t walks_per_reading = [] {
  if constexpr (requires { State::walks_per_reading; }) {
    return State::walks_per_reading;
  } else {
    return std::size_t{2};
  }
}();

/// `walk_then_consult` for a tree asked a few times in one call: `walk()`, which takes about `steps` steps,
/// until the walks have cost about as much as reading the state (`walks_per_reading`); then `use(const
/// State&)`. Both give the same answer, and neither runs under the cache's lock.
template <class State, class Walk, class Use, class... Context>
auto walks_then_consult(const Document& doc, std::size_t steps, Walk&& walk, Use&& use,
                        const Context&... context) {
  auto& cache = doc.annex().get<Cache<State>>();
  const typename Cache<State>::Snapshot state =
      cache.get_after_walks(doc, walks_per_reading<State> * steps, context...);
  if (!state) {
    cache.walked(steps);
    return std::forward<Walk>(walk)();
  }
  return std::forward<Use>(use)(*state);
}

/// `use(const State&)` on the state of the tree's cache. It does not run under the cache's lock.
template <class State, class Use, class... Context>
auto consult(const Document& doc, Use&& use, const Context&... context) {
  const typename Cache<State>::Snapshot state = doc.annex().get<Cache<State>>().get(doc, context...);
  return std::forward<Use>(use)(*state);
}

}  // namespace tavix::xml
