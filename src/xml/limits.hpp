#pragma once

#include <cstddef>

#include "platform/bytes.hpp"
#include "platform/error.hpp"

/// The bounds of a tree, which keep hostile input from exhausting memory or the stack.
namespace tavix::xml {

/// Of input, of any one text and of serialised output.
inline constexpr std::size_t max_bytes = 32 * mebibyte;
/// Of an attribute value or a namespace name, as written between its quotes.
inline constexpr std::size_t max_attribute_bytes = mebibyte;
/// Of the bindings in scope, summed over all elements as if each had a list of its own.
inline constexpr std::size_t max_context_bytes = 64 * mebibyte;
/// Emptied slots count too.
inline constexpr std::size_t max_slots = 1'000'000;
/// The document element has depth 1.
inline constexpr std::size_t max_depth = 256;

inline void check_text_size(std::size_t bytes) {
  if (bytes > max_bytes) throw Error::invalid("XML exceeds the 32 MiB limit");
}

inline void check_serialized_size(std::size_t bytes) {
  if (bytes > max_bytes) throw Error::invalid("XML exceeds the 32 MiB serialized limit");
}

inline void check_attribute_size(std::size_t bytes) {
  if (bytes > max_attribute_bytes) throw Error::invalid("XML attribute exceeds the 1 MiB limit");
}

inline void check_context_size(std::size_t bytes) {
  if (bytes > max_context_bytes) throw Error::invalid("XML exceeds the 64 MiB namespace-context limit");
}

/// A parser may be given a limit of its own; the message is the same.
inline void check_depth(std::size_t depth, std::size_t limit = max_depth) {
  if (depth > limit) throw Error::invalid("XML exceeds the depth limit of 256");
}

}  // namespace tavix::xml
