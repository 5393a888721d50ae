#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "xml/arena.hpp"

namespace tavix::xml {

/// The immutable text of an attribute value or of character data, in 16 bytes. Up to 8 bytes are held in
/// place. Longer text lies in the arena of the tree that holds it, or on the heap for one made elsewhere.
///
/// A copy is complete in itself and owns what it holds, so it can go into any tree. A string in an arena
/// never leaves its tree: the tree moves it only among its own nodes, and gives it back before it is dropped.
class TreeString {
 public:
  TreeString() noexcept { words_.local[0] = '\0'; }
  TreeString(std::string_view text) : size_(narrowed_size(text)) {  // NOLINT(google-explicit-constructor)
    if (is_local()) {
      place(text);
    } else {
      char* owned = new char[size_];
      std::memcpy(owned, text.data(), size_);
      words_.pointer = owned;
      mode_ = Mode::owned;
    }
  }
  TreeString(const std::string& text) : TreeString(std::string_view(text)) {}  // NOLINT
  TreeString(const char* text) : TreeString(std::string_view(text)) {}         // NOLINT

  /// A copy of `text` in `arena`.
  static TreeString in(Arena& arena, std::string_view text) {
    TreeString made;
    made.size_ = narrowed_size(text);
    if (made.is_local()) {
      made.place(text);
    } else {
      char* piece = static_cast<char*>(arena.allocate(made.size_));
      std::memcpy(piece, text.data(), made.size_);
      made.words_.pointer = piece;
      made.mode_ = Mode::in_arena;
    }
    return made;
  }

  /// Appends `more`, in place when this lies in `arena` with room for it, so that many appends to one text
  /// take time in proportion to its final length. Requires that any arena text is from `arena`.
  void append_in(Arena& arena, std::string_view more) {
    const std::uint32_t size = size_ + narrowed_size(more);
    if (mode_ == Mode::in_arena && Arena::room(size_) >= size) {
      std::memcpy(const_cast<char*>(words_.pointer) + size_, more.data(), more.size());
      size_ = size;
      return;
    }
    TreeString grown;
    grown.size_ = size;
    char* out = grown.words_.local;
    if (!grown.is_local()) {
      out = static_cast<char*>(arena.allocate(size));
      grown.words_.pointer = out;
      grown.mode_ = Mode::in_arena;
    }
    const std::string_view old = view();
    if (!old.empty()) std::memcpy(out, old.data(), old.size());
    if (!more.empty()) std::memcpy(out + old.size(), more.data(), more.size());
    release_to(arena);
    *this = std::move(grown);
  }

  TreeString(const TreeString& other) : TreeString(other.view()) {}
  TreeString(TreeString&& other) noexcept
      : words_(other.words_),
        size_(std::exchange(other.size_, 0)),
        mode_(std::exchange(other.mode_, Mode::local)) {}
  TreeString& operator=(TreeString other) noexcept {
    std::swap(words_, other.words_);
    std::swap(size_, other.size_);
    std::swap(mode_, other.mode_);
    return *this;
  }
  ~TreeString() {
    if (mode_ == Mode::owned) delete[] words_.pointer;
  }

  std::string_view view() const noexcept {
    return {mode_ == Mode::local ? words_.local : words_.pointer, size_};
  }
  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  std::string str() const { return std::string(view()); }

  const char* data() const noexcept { return view().data(); }
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  /// Gives what lies in `arena` back to it, leaving this empty. Requires that any arena text is from `arena`.
  void release_to(Arena& arena) noexcept {
    if (mode_ != Mode::in_arena) return;
    arena.release(const_cast<char*>(words_.pointer), size_);
    size_ = 0;
    mode_ = Mode::local;
  }

  friend bool operator==(const TreeString& left, std::string_view right) noexcept {
    return left.view() == right;
  }
  friend auto operator<=>(const TreeString& left, std::string_view right) noexcept {
    return left.view() <=> right;
  }

 private:
  enum class Mode : std::uint8_t { local, in_arena, owned };
  static constexpr std::size_t local_capacity = 8;

  static std::uint32_t narrowed_size(std::string_view text) noexcept {
    return static_cast<std::uint32_t>(text.size());
  }

  bool is_local() const noexcept { return size_ <= local_capacity; }
  void place(std::string_view text) noexcept {
    words_.pointer = nullptr;
    if (size_ != 0) std::memcpy(words_.local, text.data(), size_);
  }

  union Words {
    const char* pointer;
    char local[local_capacity];
  };

  Words words_;
  std::uint32_t size_ = 0;
  Mode mode_ = Mode::local;
};

}  // namespace tavix::xml
