#pragma once

#include <atomic>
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

  /// The tree's cache of that type. It lasts as long as the tree.
  template <class Cache>
  Cache& get() const {
    Slots& held = slots();
    const std::lock_guard lock(held.mutex);
    for (const auto& [kind, cache] : held.caches) {
      if (kind == &kind_of<Cache>) return *static_cast<Cache*>(cache.get());
    }
    auto cache = std::make_shared<Cache>();
    held.caches.emplace_back(&kind_of<Cache>, cache);
    return *cache;
  }

 private:
  struct Slots {
    std::mutex mutex;
    std::vector<std::pair<const void*, std::shared_ptr<void>>> caches;
  };

  /// A distinct address for each type of cache.
  template <class Cache>
  static constexpr char kind_of = 0;

  Slots& slots() const;

  mutable std::atomic<Slots*> slots_ = nullptr;
};

}  // namespace tavix::xml
