#include "xml/name_cache.hpp"

#include <algorithm>
#include <bit>

#include "xml/document.hpp"

namespace tavix::xml {
namespace {

constexpr std::size_t max_probes = 4;

/// `a == b` for the short names of a document, without a call.
bool same_name(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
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
