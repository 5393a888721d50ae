#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "package/package_data.hpp"
#include "platform/poison.hpp"

namespace tavix::package {

class Part;

/// A handle to an open package. Copies share the package, and any number of threads may use them at once.
///
/// Access throws `Invalid` once an internal error has poisoned the lock. The lock is not recursive: code that
/// holds it works on the `PackageData` it was handed. It is taken before the lock of any tree, never after.
class Package {
 public:
  static Package from_bytes(ByteView archive);

  /// A document with an empty body, and nothing else.
  static Package new_();

  bool same_state(const Package& other) const noexcept { return state_ == other.state_; }

  /// Runs `work(PackageData&)` under the lock and returns its result, which must own its data.
  template <class Work>
  auto lock(Work&& work) const {
    const std::scoped_lock held(state_->mutex);
    return state_->run(work);
  }

  /// Runs `work(PackageData& first, PackageData& second)` under the locks of both, taken so that no two
  /// threads can deadlock. They may be one package.
  template <class Work>
  static auto lock_both(const Package& first, const Package& second, Work&& work) {
    if (first.same_state(second)) return first.lock([&](PackageData& both) { return work(both, both); });
    const std::scoped_lock held(first.state_->mutex, second.state_->mutex);
    return first.state_->run([&](PackageData& one) {
      return second.state_->run([&](PackageData& other) { return work(one, other); });
    });
  }

  /// Single operations of `PackageData`, each under a lock of its own.
  std::string main_part() const;
  std::string resolve_part(std::string_view uri) const;
  Xml xml(std::string_view uri) const;
  Xml main_xml() const { return xml(main_part()); }
  std::string owner(const Xml& tree) const;
  std::string relationship_target(std::string_view source, std::string_view target) const;
  void remove_relationship(std::string_view source, std::string_view id) const;
  Bytes to_bytes() const;

  /// A handle to an existing part. These take the lock too.
  Part part(std::string_view uri) const;
  Part add_part(std::string_view uri, std::string_view content_type, const Bytes& bytes) const;
  Part replace_part(std::string_view uri, const Bytes& bytes) const;

  /// Writes `to_bytes` to a file, which is replaced whole or not at all.
  void save(std::string_view path) const;

 private:
  struct State {
    explicit State(ByteView archive) : data(archive) {}

    /// Requires the mutex.
    template <class Work>
    auto run(Work&& work) {
      if (poison.is_set()) throw Error::invalid("Package state lock was poisoned");
      const std::uint64_t revision = data.revision();
      return poison.watch([&] { return work(data); }, [&] { return data.revision() != revision; });
    }

    std::mutex mutex;
    Poison poison;
    PackageData data;
  };

  explicit Package(std::shared_ptr<State> state) noexcept : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

/// A handle to one part of a package. Once the part is replaced or removed it is `Stale` for ever, and only
/// its name still answers.
class Part {
 public:
  /// The canonical name.
  const std::string& uri() const noexcept { return uri_; }

  /// `Package::lock`, for work that needs this handle to be good.
  template <class Work>
  auto check(Work&& work) const {
    return package_.lock([&](PackageData& data) {
      if (data.generation(uri_) != generation_) throw Error::stale("Package part was removed or replaced");
      data.existing(uri_);  // A relationship part goes with its source, and keeps its generation.
      return work(data);
    });
  }

  std::string content_type() const;
  Xml xml() const;
  Bytes read_bytes() const;

  /// Returns the handle that takes the place of this one.
  Part replace(const Bytes& bytes) const;

 private:
  friend class Package;
  Part(std::string uri, Package package, std::uint64_t generation) noexcept
      : uri_(std::move(uri)), package_(std::move(package)), generation_(generation) {}

  std::string uri_;
  Package package_;
  std::uint64_t generation_;
};

}  // namespace tavix::package

namespace tavix {
using package::Package;
using package::Part;
}  // namespace tavix
