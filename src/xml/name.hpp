#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shared.hpp"
#include "xml/namespace.hpp"

namespace tavix::xml {

class Bindings;

/// A prefix with the namespace name it stands for. The empty prefix is the default namespace.
/// Copies share their text, so a namespace name is stored once for each declaration, however often used.
class Binding {
 public:
  /// Checks nothing; see `check_binding`.
  Binding(std::string_view prefix, std::string_view uri);

  /// The empty prefix bound to no namespace.
  static const Binding& none();

  std::string_view prefix() const noexcept { return record_->prefix; }
  std::string_view uri() const noexcept { return record_->uri; }
  std::size_t uri_hash() const noexcept { return record_->uri_hash; }

  friend bool operator==(const Binding& left, const Binding& right) noexcept {
    return left.record_ == right.record_ ||
           (left.prefix() == right.prefix() && ns::same(left.uri(), right.uri()));
  }

 private:
  struct Record {
    Record(std::string_view prefix_text, std::string_view uri_text);
    Record(const Record&) = delete;

    std::string prefix;
    std::string own_uri;  ///< Empty when the namespace is interned.
    std::string_view uri;
    std::size_t uri_hash;
  };

  Shared<Record> record_;
};

/// Whose name it is: the default namespace applies to elements only.
enum class NameOf : std::uint8_t { element, attribute };

/// The resolved name of an element or attribute. Copies share their text, and its views stay valid for as
/// long as any copy lives: unlike references to nodes, they survive the growth of a tree.
class Name {
 public:
  /// These check nothing; see `resolve` and `Element::edit_name` for names from outside.
  Name(Binding binding, std::string_view local);
  Name(std::string_view uri, std::string_view local, std::string_view prefix);

  /// Resolves a qualified name as written against the bindings in scope. Throws `Invalid` when it is
  /// malformed or its prefix is unbound.
  static Name resolve(std::string_view lexical, const Bindings& scope, NameOf role);

  /// `owner` without a count of its own, valid while `owner` or a copy of it lives; see `Shared::borrowing`.
  static Name borrowing(const Name& owner) noexcept { return Name(Shared<Record>::borrowing(owner.record_)); }

  /// The namespace name; empty for none.
  std::string_view namespace_() const noexcept { return record_->uri; }
  std::string_view local() const noexcept { return record_->local; }
  std::string_view prefix() const noexcept { return record_->binding.prefix(); }
  /// The name as written: "w:p".
  std::string_view lexical() const noexcept { return record_->lexical; }
  const Binding& binding() const noexcept { return record_->binding; }

  bool in(std::string_view uri) const noexcept { return ns::same(namespace_(), uri); }

  /// Compares the expanded name; the prefix never matters.
  bool is(std::string_view uri, std::string_view local_name) const noexcept {
    return local() == local_name && in(uri);
  }

 private:
  struct Record {
    Record(Binding name_binding, std::string_view local_name);
    Record(const Record&) = delete;

    Binding binding;
    std::string lexical;
    std::string_view uri;
    std::string_view local;
  };

  explicit Name(Shared<Record> record) noexcept : record_(std::move(record)) {}

  Shared<Record> record_;
};

}  // namespace tavix::xml
