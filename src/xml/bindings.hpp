#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/position_index.hpp"
#include "platform/shared.hpp"
#include "xml/name.hpp"

namespace tavix::xml {

/// All the bindings in scope at an element, in the order of their first declaration, no prefix twice.
/// A list is immutable and shared by the elements that have it; changing one makes another.
class Bindings {
 public:
  /// Exactly these bindings, unchecked. Requires distinct prefixes.
  explicit Bindings(std::initializer_list<Binding> bindings);

  auto begin() const noexcept { return list_->items.begin(); }
  auto end() const noexcept { return list_->items.end(); }
  std::size_t size() const noexcept { return list_->items.size(); }

  /// The bytes of all prefixes and namespace names: what an element adds to the namespace-context total.
  std::size_t context_size() const noexcept { return list_->context_size; }

  /// The binding of `prefix`, or null.
  const Binding* find(std::string_view prefix) const noexcept;

  /// The first binding through which a name of that role can be written in the namespace `uri`, or null.
  const Binding* find_for(std::string_view uri, NameOf role) const noexcept;

  bool contains(const Binding& binding) const noexcept;

  /// This list after `declarations`, unchecked: a listed prefix is rebound in its place, a new one goes last.
  /// Requires distinct prefixes.
  Bindings with(std::span<const Binding> declarations) const;

  /// This list followed by those bindings of `outer` whose prefixes it lacks.
  Bindings inheriting(const Bindings& outer) const;

  /// This list without a count of its own, valid while this or a copy lives; see `Shared::borrowing`.
  static Bindings borrowing(const Bindings& owner) noexcept {
    return Bindings(Shared<List>::borrowing(owner.list_));
  }

  /// The same for all copies of one list, and for no other while this one lives.
  const void* identity() const noexcept { return &*list_; }

  friend bool operator==(const Bindings& left, const Bindings& right) noexcept {
    return left.list_ == right.list_ || left.list_->items == right.list_->items;
  }

 private:
  struct List {
    /// This list with the index and the size brought up to date after items were rebound or appended.
    List indexed() &&;

    std::vector<Binding> items;
    PositionIndex by_prefix;
    std::size_t indexed_items = 0;  ///< How many of `items`, from the first, `by_prefix` holds.
    std::size_t context_size = 0;
  };

  explicit Bindings(List list);
  explicit Bindings(Shared<List> list) noexcept : list_(std::move(list)) {}

  Shared<List> list_;
};

/// What is in scope outside the document element: no default namespace, and the prefix "xml".
const Bindings& base_namespaces();

/// Throws `Invalid` unless Namespaces in XML lets `prefix` be bound to `uri`.
void check_binding(std::string_view prefix, std::string_view uri);

/// Appends a space and the attribute that declares `binding`.
void append_declaration(std::string& out, const Binding& binding);

}  // namespace tavix::xml
