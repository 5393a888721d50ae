#include "xml/name_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "xml/document.hpp"
#include "xml/name_hash.hpp"

namespace tavix::xml {
namespace {

constexpr std::size_t max_probes = 4;

/// Whether the first and the last `sizeof(Word)` bytes of `a` and `b` agree; `a` and `b` are that long at
/// least.
template <class Word>
bool same_ends(std::string_view a, std::string_view b) noexcept {
  const std::size_t last = a.size() - sizeof(Word);
  return load_word<Word>(a.data()) == load_word<Word>(b.data()) &&
         load_word<Word>(a.data() + last) == load_word<Word>(b.data() + last);
}

/// `a == b` for the short names of a document, in a few loads and without a call.
bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.size() > 2 * sizeof(std::uint64_t)) return a == b;
  if (a.size() >= sizeof(std::uint64_t)) return same_ends<std::uint64_t>(a, b);
  if (a.size() >= sizeof(std::uint32_t)) return same_ends<std::uint32_t>(a, b);
  for (std::size_t at = 0; at < a.size(); ++at) {
    if (a[at] != b[at]) return false;
  }
  return true;
}

bool holds_in(const Bindings& scope, const Name& name, NameOf role) noexcept {
  return (role == NameOf::attribute && name.prefix().empty()) || scope.contains(name.binding());
}

}  // namespace

NameCache::NameCache(std::size_t input_size, Document& owner)
    : entries_(std::bit_ceil(std::clamp<std::size_t>(input_size / 16, 16, 1024))), owner_(&owner) {}

Name NameCache::resolve(std::string_view lexical, std::size_t hash, const Bindings& scope, NameOf role) {
  Entry& entry = entry_for(lexical, hash, role);
  if (!entry.name || (entry.scope != scope.identity() && !holds_in(scope, *entry.name, role))) {
    entry.name = Name::resolve(lexical, scope, role);
    entry.hash = hash;
    entry.role = role;
    owner_->keep(*entry.name);
  }
  entry.scope = scope.identity();
  return Name::borrowing(*entry.name);
}

NameCache::Entry& NameCache::entry_for(std::string_view lexical, std::size_t hash, NameOf role) {
  const std::size_t mask = entries_.size() - 1;
  for (std::size_t probe = 0; probe < max_probes; ++probe) {
    Entry& entry = entries_[(hash + probe) & mask];
    if (!entry.name ||
        (entry.hash == hash && entry.role == role && same_name(entry.name->lexical(), lexical))) {
      return entry;
    }
  }
  Entry& evicted = entries_[hash & mask];
  evicted.name.reset();
  return evicted;
}

}  // namespace tavix::xml
