#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavix::xml {

/// What the layers above keep about one tree between calls, dropped with the tree: one cache of each type,
/// made on first use. Readers share a tree, so each cache guards its own content.
class Annex {
 public:
  Annex() = default;
  Annex(Annex&& other) noexcept : slots_(other.slots_.exchange(nullptr)) {}
  Annex& operator=(Annex&& other) noexcept {
    if (this != &other) delete slots_.exchange(other.slots_.exchange(nullptr));
    return *this;
  }
  Annex(const Annex&) = delete;
  Annex& operator=(const Annex&) = delete;
  ~Annex() { delete slots_.load(); }

  /// The tree's cache of that type. It lasts as long as the tree. Once made, it is found without a lock.
  template <class Cache>
  Cache& get() const {
    Slots& held = slots();
    if (auto* found = held.find<Cache>()) return *found;
    const std::lock_guard lock(held.mutex);
    if (auto* found = held.look_for<Cache>()) return *found;
    auto cache = std::make_shared<Cache>();
    const std::size_t kind = kind_of<Cache>();
    held.caches.emplace_back(kind, cache);
    if (kind < Slots::fast) held.found[kind].store(cache.get(), std::memory_order_release);
    return *cache;
  }

  /// The tree's cache of that type, or none where no call has made it yet. Makes nothing.
  template <class Cache>
  Cache* find() const {
    Slots* held = slots_.load(std::memory_order_acquire);
    return held == nullptr ? nullptr : held->find<Cache>();
  }

 private:
  /// A number of its own for each type of cache, counted from zero as the types are first used.
  static std::size_t next_kind() noexcept;
  template <class Cache>
  static std::size_t kind_of() noexcept {
    static const std::size_t kind = next_kind();
    return kind;
  }

  struct Slots {
    /// How many kinds of cache are found without a lock; the others are looked for under it.
    static constexpr std::size_t fast = 32;
    /// A cache and its kind.
    using Kept = std::pair<std::size_t, std::shared_ptr<void>>;

    template <class Cache>
    Cache* find() {
      if (const std::size_t kind = kind_of<Cache>(); kind < fast) {
        return static_cast<Cache*>(found[kind].load(std::memory_order_acquire));
      }
      const std::lock_guard lock(mutex);
      return look_for<Cache>();
    }

    /// Under `mutex`.
    template <class Cache>
    Cache* look_for() const {
      const auto cache = std::ranges::find(caches, kind_of<Cache>(), &Kept::first);
      return cache == caches.end() ? nullptr : static_cast<Cache*>(cache->second.get());
    }

    std::array<std::atomic<void*>, fast> found{};
    std::mutex mutex;
    std::vector<Kept> caches;
  };

  Slots& slots() const;

  mutable std::atomic<Slots*> slots_ = nullptr;
};

}  // namespace tavix::xml
