#include "platform/words.hpp"

#include <uniwbrk.h>

#include <cstddef>
#include <cstdint>

namespace tavix::unicode {

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<char> starts_word(text.size());
  u8_wordbreaks(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), starts_word.data());

  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t end = 1; end <= text.size(); ++end) {
    if (end < text.size() && starts_word[end] == 0) continue;
    words.push_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

}  // namespace tavix::unicode
