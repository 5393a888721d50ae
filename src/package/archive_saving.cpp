// Building the archive of a changed package, within the limits that opening it again will enforce.

#include <algorithm>
#include <utility>

#include "package/limits.hpp"
#include "package/part_store.hpp"
#include "platform/zip_writer.hpp"

namespace tavix::package {

std::vector<const PartStore::Slot*> PartStore::slots_to_write() const {
  std::vector<const Slot*> parts = entry_slots_;
  for (const auto& [key, part] : slots_) {
    if (part.entry == nullptr) parts.push_back(&part);
  }
  std::ranges::sort(parts.begin() + std::ssize(entry_slots_), parts.end(), {}, &Slot::name);
  std::erase_if(parts, [](const Slot* part) { return part->is_removed(); });
  return parts;
}

Bytes PartStore::rebuild() const {
  const std::vector<const Slot*> parts = slots_to_write();
  std::uint64_t total_size = 0;
  std::size_t expected_size = archive_.comment().size() + zip::end_record_size;
  for (const Slot* part : parts) {
    const std::uint64_t size = part->is_archived() ? part->entry->size : content_of(*part).size();
    total_size += size;
    expected_size += zip::overhead(part->name) + (part->is_archived() ? part->entry->compressed_size : size);
  }
  if (parts.size() > max_entries || total_size > max_total_bytes) {
    throw Error::invalid("Saved package exceeds the 10,000 entry or 1 GiB uncompressed limit");
  }

  zip::Writer writer(expected_size);
  for (const Slot* part : parts) write(*part, writer);
  Bytes archive(std::move(writer).finish(archive_.comment()));
  if (archive.size() > max_archive_bytes) throw Error::invalid("Saved archive exceeds the 512 MiB limit");
  return archive;
}

void PartStore::write(const Slot& part, zip::Writer& writer) const {
  if (part.is_archived()) {
    // Damage is refused, rather than passed on in a file that looks newly made.
    if (!part.is_directory()) check_intact(part);
    writer.copy(*part.entry, archive_.raw_data(*part.entry));
  } else {
    const zip::Options options = part.entry == nullptr ? zip::Options() : zip::Options::of(*part.entry);
    writer.add(std::string_view(part.name).substr(1), content_of(part).view(), options);
  }
}

}  // namespace tavix::package
