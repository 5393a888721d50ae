#include "compare/opcodes.hpp"

#include <cstddef>
#include <span>

#include "platform/unicode.hpp"
#include "platform/words.hpp"

namespace tavix::compare {
namespace {

/// The offset at which each word starts, and then the length of the whole.
std::vector<std::size_t> offsets(std::span<const std::string_view> words) {
  std::vector<std::size_t> starts{0};
  starts.reserve(words.size() + 1);
  for (const std::string_view word : words) starts.push_back(starts.back() + unicode::length(word));
  return starts;
}

}  // namespace

std::vector<Hunk> opcodes(std::string_view old, std::string_view new_) {
  if (old == new_) return {};
  const std::vector<std::string_view> old_words = unicode::split_words(old);
  const std::vector<std::string_view> new_words = unicode::split_words(new_);
  const std::vector<std::size_t> old_at = offsets(old_words);
  const std::vector<std::size_t> new_at = offsets(new_words);

  std::vector<Hunk> changes = sequence_diff(old_words, new_words);
  for (Hunk& change : changes) {
    change = {old_at[change.old_start], old_at[change.old_end], new_at[change.new_start],
              new_at[change.new_end]};
  }
  return changes;
}

}  // namespace tavix::compare
