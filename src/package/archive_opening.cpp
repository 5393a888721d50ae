// The checks of a container from outside. Callers rely on their order: the first to fail names the refusal.

#include <algorithm>
#include <limits>
#include <unordered_set>
#include <utility>

#include "package/limits.hpp"
#include "package/part_names.hpp"
#include "package/part_store.hpp"
#include "platform/ascii.hpp"
#include "platform/unicode.hpp"

namespace tavix::package {
namespace {

/// Of an OLE compound file, in which Office keeps an encrypted document.
constexpr std::string_view compound_file_signature = "\xD0\xCF\x11\xE0";
constexpr std::uint32_t symbolic_link_mode = 0120000;

/// From an entry's local header to the end of its data.
using Extent = std::pair<std::uint64_t, std::uint64_t>;

zip::Reader open_reader(ByteView archive) {
  if (archive.size() > max_archive_bytes) throw Error::invalid("Archive exceeds the 512 MiB limit");
  if (archive.starts_with(compound_file_signature)) {
    throw Error::invalid("Encrypted/compound Office packages are unsupported");
  }
  const zip::EndRecord end = zip::EndRecord::find(archive);
  if (end.entry_count > max_entries) throw Error::invalid("Archive exceeds the 10,000 entry limit");
  return {Bytes::copy_of(archive), end};
}

void check_distinct_names(std::span<const zip::Entry> entries) {
  std::unordered_set<std::string_view> names(entries.size());
  for (const zip::Entry& entry : entries) {
    if (!names.insert(entry.name).second) throw Error::invalid("Duplicate ZIP entry names are forbidden");
  }
}

void check_headers(const zip::Entry& entry, const zip::LocalHeader& local) {
  if (entry.is_encrypted()) throw Error::invalid("Encrypted ZIP entries are unsupported");
  if ((entry.unix_mode() & symbolic_link_mode) == symbolic_link_mode) {
    throw Error::invalid("Symlink ZIP entries are forbidden");
  }
  if (!entry.has_known_method()) throw Error::invalid("Only Stored and Deflated ZIP entries are supported");
  if (!local.agrees_with(entry)) {
    throw Error::invalid(
        "ZIP local-header name, flags or compression method disagrees with the central directory");
  }
  if (!unicode::is_valid(entry.raw_name) || entry.raw_name != entry.name) {
    throw Error::invalid("Non-UTF-8 ZIP entry names are unsupported");
  }
}

/// Returns the new total, which cannot overflow: both terms are within their limits.
std::uint64_t add_size(std::uint64_t total, const zip::Entry& entry) {
  if (entry.size > max_part_bytes) throw Error::invalid("ZIP entry exceeds the 256 MiB uncompressed limit");
  if (total + entry.size > max_total_bytes) {
    throw Error::invalid("Archive exceeds the 1 GiB uncompressed limit");
  }
  return total + entry.size;
}

Extent extent_of(const zip::Entry& entry, const zip::LocalHeader& local, std::uint64_t directory_offset) {
  if (entry.compressed_size > std::numeric_limits<std::uint64_t>::max() - local.data_offset) {
    throw Error::invalid("ZIP offset overflow");
  }
  const std::uint64_t end = local.data_offset + entry.compressed_size;
  if (end > directory_offset) throw Error::invalid("Invalid ZIP entry bounds");
  return {entry.header_offset, end};
}

void check_disjoint(std::vector<Extent> extents) {
  std::ranges::sort(extents);
  const auto overlap = [](const Extent& one, const Extent& next) { return one.second > next.first; };
  if (std::ranges::adjacent_find(extents, overlap) != extents.end()) {
    throw Error::invalid("Overlapping ZIP entries are forbidden");
  }
}

}  // namespace

PartStore::PartStore(ByteView archive) : archive_(open_reader(archive)) {
  check_distinct_names(archive_.entries());
  if (archive_.has_prefix()) throw Error::invalid("Prefixed/self-extracting ZIP archives are unsupported");

  std::uint64_t total_size = 0;
  std::vector<Extent> extents;
  for (const zip::Entry& entry : archive_.entries()) {
    const zip::LocalHeader local = archive_.local_header(entry);
    check_headers(entry, local);
    admit(entry);
    total_size = add_size(total_size, entry);
    extents.push_back(extent_of(entry, local, archive_.directory_offset()));
  }
  check_disjoint(std::move(extents));
}

void PartStore::admit(const zip::Entry& entry) {
  std::string name = "/" + entry.name;
  if (entry.name.ends_with('/')) name.pop_back();
  part_uri(name);
  const auto [position, is_new] = slots_.try_emplace(ascii::lowered(name));
  if (!is_new) throw Error::invalid("Duplicate/equivalent OPC part names are forbidden");
  position->second = {.name = std::move(name), .entry = &entry};
  entry_slots_.push_back(&position->second);
}

}  // namespace tavix::package
