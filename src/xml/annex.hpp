#pragma once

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
    const std::size_t kind = kind_of<Cache>();
    void* found = held.find(kind);
    if (found == nullptr) {
      found = held.make(kind, [] { return std::shared_ptr<void>(std::make_shared<Cache>()); });
    }
    return *static_cast<Cache*>(found);
  }

  /// The tree's cache of that type, or none where no call has made it yet. Makes nothing.
  template <class Cache>
  Cache* find() const {
    Slots* held = slots_.load(std::memory_order_acquire);
    return held == nullptr ? nullptr : static_cast<Cache*>(held->find(kind_of<Cache>()));
  }

 private:
  /// A number of its own for each type of cache, counted from zero as the types are first used.
  static std::size_t next_kind() noexcept;
  template <class Cache>
  static std::size_t kind_of() noexcept {
    static const std::size_t kind = next_kind();
    return kind;
  }

  /// The caches, by kind. Only making one is particular to its type.
  class Slots {
   public:
    void* find(std::size_t kind) {
      if (kind < fast) return found_[kind].load(std::memory_order_acquire);
      const std::lock_guard lock(mutex_);
      return look_for(kind);
    }
    /// The cache of that kind, which `create()` makes where there is none yet.
    void* make(std::size_t kind, std::shared_ptr<void> (*create)());

   private:
    /// How many kinds of cache are found without a lock; the others are looked for under it.
    static constexpr std::size_t fast = 32;
    /// A cache and its kind.
    using Kept = std::pair<std::size_t, std::shared_ptr<void>>;

    /// Under `mutex_`.
    void* look_for(std::size_t kind) const;

    std::array<std::atomic<void*>, fast> found_{};
    std::mutex mutex_;
    std::vector<Kept> caches_;
  };

  Slots& slots() const;

  mutable std::atomic<Slots*> slots_ = nullptr;
};

}  // namespace tavix::xml
