#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>

#include "platform/bytes.hpp"
#include "platform/poison.hpp"
#include "xml/document.hpp"

namespace tavix::xml {

/// Counts the changes of every tree that shares it, so that a cache over many trees sees at once whether one
/// of them changed.
using EditCounter = std::shared_ptr<std::atomic<std::uint64_t>>;

/// What all handles of one tree share. Reached only through `Xml`.
struct XmlState {
  std::shared_mutex mutex;
  Poison poison;
  Document document;
  std::optional<Bytes> cache;  ///< The serialisation; at first the input, verbatim.
  std::uint64_t revision = 0;
  bool live = true;
  bool read_only = false;
  EditCounter watcher;  ///< Raised with the revision, once given.
};

/// A held shared lock, through which a tree is read. It keeps the tree alive.
class XmlRead {
 public:
  const Document& operator*() const noexcept { return state_->document; }
  const Document* operator->() const noexcept { return &state_->document; }

  /// The state revision of what is being read.
  std::uint64_t revision() const noexcept { return state_->revision; }

 private:
  friend class Xml;
  explicit XmlRead(std::shared_ptr<XmlState> state);

  std::shared_ptr<XmlState> state_;
  std::shared_lock<std::shared_mutex> lock_;
};

/// A held exclusive lock, through which a tree is changed. A change that throws an `Error`, or runs out of
/// memory, is undone: the document is put back exactly as it was, and its cached serialisation and state
/// revision stay, unless the change kept part of its work with `Document::keep_changes`. Otherwise, if the
/// document's change counter moved, the cached serialisation is dropped and the state revision rises by one.
class Transaction {
 public:
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  Document& document() const noexcept { return state_.document; }

  /// The state revision that the tree will have if the transaction ends now.
  std::uint64_t revision() const noexcept { return state_.revision + (changed() ? count_ : 0); }

  /// Raises the state revision by `count`, at least 1, for a bulk edit that stands for so many
  /// transactions.
  void count_as(std::uint64_t count) noexcept { count_ = count; }

 private:
  friend class Xml;
  explicit Transaction(XmlState& state);

  /// Runs `change(*this)`, undoing it when it refuses or runs out of memory. Any other exception is a bug,
  /// after which nothing is trusted to be undone: the tree's lock is poisoned.
  template <class Change>
  decltype(auto) run(Change& change) {
    try {
      return change(*this);
    } catch (const Error&) {
      undo();
      throw;
    } catch (const std::bad_alloc&) {
      undo();
      throw;
    }
  }

  void undo() noexcept { content_ = state_.document.roll_back(); }

  /// Whether the content of the tree differs from what it was when the transaction began.
  bool changed() const noexcept { return content_.value_or(state_.document.revision()) != counter_; }

  XmlState& state_;
  std::unique_lock<std::shared_mutex> lock_;
  std::uint64_t counter_;
  std::uint64_t count_ = 1;
  std::optional<std::uint64_t> content_;  ///< Once undone, the change counter of the content kept.
  std::optional<Bytes> new_cache_;
};

/// A handle to one XML tree. Copies share the tree, and any number of threads may use them at once.
///
/// Access throws `Invalid` once an internal error has poisoned the lock, and `Stale` once the tree is
/// invalidated. The lock is not recursive: code that holds it works on the `Document` it was handed.
class Xml {
 public:
  /// Parses `data`, which `to_bytes` gives back verbatim until the first change.
  explicit Xml(const Bytes& data);
  static Xml from_document(Document document);

  bool same_state(const Xml& other) const noexcept { return state_ == other.state_; }

  /// The same for all handles of one tree. Several trees are locked in the order of their identities.
  const void* identity() const noexcept { return state_.get(); }

  XmlRead read() const { return XmlRead(state_); }

  /// Runs `change(Document&)` in a transaction and returns its result. Refuses a read-only tree.
  template <class Change>
  auto edit(Change&& change) const {
    return transact([&](Transaction& transaction) { return change(transaction.document()); });
  }

  /// `edit` for a `change(Transaction&)` that needs the state revision too.
  template <class Change>
  auto transact(Change&& change) const {
    Transaction transaction(*state_);
    return state_->poison.watch([&]() -> decltype(auto) { return transaction.run(change); },
                                [&] { return transaction.changed(); });
  }

  /// Throws what `edit` would, for an edit of several trees that must refuse before it starts.
  void check_editable() const { const Transaction unused(*state_); }

  /// Rises with every transaction that changed the tree, and when it is invalidated. A dead tree answers too.
  std::uint64_t revision() const;

  /// Whether an internal error left the tree unusable for good.
  bool is_poisoned() const;

  /// The serialisation, made at most once for each revision.
  Bytes to_bytes() const;

  /// Makes `data` the content and the serialisation of this tree. All earlier node ids die.
  void replace(const Bytes& data) const;

  /// Ends the life of the tree, for all its handles.
  void invalidate() const;

  void set_read_only(bool read_only) const;

  /// From now on, each transaction that changes the tree raises `counter` before it lets the tree go.
  /// Replaces the counter that the tree had.
  void watch(EditCounter counter) const;

  /// Single reads, each under a lock of its own.
  NodeId root() const { return read()->root(); }
  std::string text(NodeId id) const { return read()->text(id); }
  std::optional<std::string> attribute(NodeId id, std::string_view uri, std::string_view local) const;

  /// Copies a subtree into `destination`, which may be this tree. Never holds two locks.
  NodeId copy_to(NodeId id, const Xml& destination, NodeId parent, std::size_t index) const;

  /// Moves a subtree. Refuses any `destination` but this tree.
  void move_to(NodeId id, const Xml& destination, NodeId parent, std::size_t index) const;

 private:
  explicit Xml(Document document, std::optional<Bytes> cache);

  std::shared_ptr<XmlState> state_;
};

}  // namespace tavix::xml

namespace tavix {
using xml::Xml;
}  // namespace tavix
