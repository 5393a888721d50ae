// How a `Document` puts itself back as it was at its checkpoint.

#include <algorithm>
#include <memory>
#include <ranges>
#include <utility>
#include <variant>

#include "xml/document.hpp"

namespace tavix::xml {
namespace {

/// More entries than this are not kept for the next transaction: one long edit should not hold their memory.
constexpr std::size_t kept_log_capacity = 4096;

}  // namespace

void Document::checkpoint() {
  if (!undo_) undo_ = std::make_unique<UndoLog>();
  undo_->recording = true;
  undo_->slots = nodes_.size();
  checkpoint_ = {root_, declaration_, context_size_, revision_};
}

void Document::keep_changes() {
  if (!is_recording()) return;
  commit();
  checkpoint();
}

void Document::commit() noexcept {
  if (!is_recording()) return;
  for (UndoLog::Entry& entry : undo_->entries) {
    if (auto* kind = std::get_if<UndoLog::Kind>(&entry)) {
      release_kind(kind->old);
    } else if (auto* dropped = std::get_if<UndoLog::Dropped>(&entry)) {
      dropped->old.children_.release_to(arena_);
      release_kind(dropped->old.kind_);
    }
  }
  forget_undo();
}

std::uint64_t Document::roll_back() noexcept {
  if (!is_recording()) return revision_;
  for (UndoLog::Entry& entry : std::views::reverse(undo_->entries)) undo(entry);
  for (std::size_t slot = undo_->slots; slot < nodes_.size(); ++slot) {
    Node& added = nodes_[slot];
    added.children_.release_to(arena_);
    release_kind(added.kind_);
    touched(static_cast<NodeId>(slot));
  }
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(undo_->slots), nodes_.end());
  root_ = checkpoint_.root;
  declaration_ = checkpoint_.declaration;
  context_size_ = checkpoint_.context_size;
  if (revision_ != checkpoint_.revision) ++revision_;  // For the caches that caught up in between.
  forget_undo();
  return checkpoint_.revision;
}

void Document::undo(UndoLog::Entry& entry) noexcept {
  const auto list = [this](std::optional<NodeId> parent) -> ChildList& {
    if (!parent) return sequence_;
    touched(*parent);
    return at(*parent).children_;
  };
  // Alternative by alternative rather than by `std::visit`, which could throw for a variant without a value.
  if (auto* kind = std::get_if<UndoLog::Kind>(&entry)) {
    release_kind(at(kind->id).kind_);
    at(kind->id).kind_ = std::move(kind->old);
    touched(kind->id);
  } else if (auto* scope = std::get_if<UndoLog::Scope>(&entry)) {
    std::get_if<Element>(&at(scope->id).kind_)->namespaces = std::move(scope->old);
    touched(scope->id);
  } else if (auto* parent = std::get_if<UndoLog::Parent>(&entry)) {
    at(parent->id).parent_ = parent->old;
    touched(parent->id);
  } else if (auto* dropped = std::get_if<UndoLog::Dropped>(&entry)) {
    at(dropped->id) = std::move(dropped->old);
    touched(dropped->id);
  } else if (auto* inserted = std::get_if<UndoLog::Inserted>(&entry)) {
    list(inserted->parent).erase(inserted->index, inserted->count);
  } else if (auto* erased = std::get_if<UndoLog::Erased>(&entry)) {
    list(erased->parent).put_back(erased->index, erased->id);
  } else if (auto* rotated = std::get_if<UndoLog::Rotated>(&entry)) {
    const std::span<NodeId> tail = list(rotated->parent).ids().subspan(rotated->index);
    std::ranges::rotate(tail, tail.begin() + rotated->count);
  } else if (auto* permuted = std::get_if<UndoLog::Permuted>(&entry)) {
    std::ranges::copy(permuted->old, list(permuted->parent).ids().begin());
    for (const NodeId id : permuted->old) touched(id);
  }
}

void Document::forget_undo() noexcept {
  if (undo_->entries.capacity() > kept_log_capacity) {
    undo_->entries = UndoLog::Entries();
  } else {
    undo_->entries.clear();
  }
  undo_->changed_kinds.clear();
  undo_->recording = false;
}

}  // namespace tavix::xml
