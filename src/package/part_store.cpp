#include "package/part_store.hpp"

#include <utility>

#include "package/limits.hpp"
#include "package/part_names.hpp"
#include "platform/ascii.hpp"
#include "platform/containers.hpp"

namespace tavix::package {
namespace {

[[noreturn]] void refuse_payload_size() {
  throw Error::invalid("ZIP payload size does not match the bounded index");
}

}  // namespace

const PartStore::Slot* PartStore::find_slot(std::string_view uri) const {
  const Slot* found = find_value(slots_, ascii::lowered(uri));
  // This one name is well formed in a single spelling.
  if (found != nullptr && found->name == content_types_uri && uri != content_types_uri) return nullptr;
  return found;
}

const PartStore::Slot& PartStore::slot(std::string_view name) const {
  return slots_.at(ascii::lowered(name));
}

const std::string* PartStore::find(std::string_view uri) const {
  const Slot* found = find_slot(uri);
  return found != nullptr && found->exists() ? &found->name : nullptr;
}

const std::string& PartStore::existing(std::string_view uri) const {
  if (const std::string* name = find(uri)) return *name;
  part_uri(uri);
  throw Error::missing("No such OPC part: {}", uri);
}

bool PartStore::is_taken(std::string_view uri) const {
  const Slot* found = find_slot(uri);
  return found != nullptr && !found->is_removed();
}

std::vector<std::string> PartStore::part_names() const {
  std::vector<std::string> names;
  for (const auto& [key, part] : slots_) {
    if (part.exists()) names.push_back(part.name);
  }
  return names;
}

Bytes PartStore::data(std::string_view name) const {
  if (const Xml* tree = find_tree(name)) return tree->to_bytes();
  return content_of(slot(name));
}

Bytes PartStore::archived(std::string_view name) const {
  const Slot& part = slot(name);
  expect(part.entry != nullptr, "A part of the archive is read from it");
  return read_entry(part);
}

Bytes PartStore::content_of(const Slot& part) const {
  if (const auto* bytes = std::get_if<Bytes>(&part.content)) return *bytes;
  if (const auto* metadata = std::get_if<const Metadata*>(&part.content)) return (*metadata)->bytes();
  expect(part.is_archived(), "A part that is read exists");
  return read_entry(part);
}

Bytes PartStore::read_entry(const Slot& part) const {
  if (is_metadata(part.name)) check_metadata_size(part.entry->size);
  std::optional<std::string> content = archive_.read(*part.entry);
  if (!content) refuse_payload_size();
  return Bytes(std::move(*content));
}

void PartStore::check_intact(const Slot& part) const {
  // A part with a tree was checked when that was loaded.
  if (!trees_.contains(part.name) && !archive_.verify(*part.entry)) refuse_payload_size();
}

std::vector<Damage> PartStore::damaged_entries() const {
  std::vector<Damage> damages;
  for (const Slot* part : entry_slots_) {
    if (!part->is_archived() || trees_.contains(part->name)) continue;
    const auto report = [&](std::string_view message) {
      damages.push_back({"/" + part->entry->name, std::string(message)});
    };
    try {
      if (!archive_.verify(*part->entry)) report("ZIP payload size does not match its index");
    } catch (const zip::Fault& fault) {
      report(fault.description());
    }
  }
  return damages;
}

void PartStore::put(std::string_view uri, Content content) {
  ++revision_;
  record(uri, std::move(content));
}

void PartStore::record(std::string_view uri, Content content) {
  const auto [entry, is_new] = slots_.try_emplace(ascii::lowered(uri));
  Slot& part = entry->second;
  const bool replaces_removed = part.is_removed();
  if (replaces_removed) {
    // A part added in the place of a removed one is new: spelt as it is given now, as a reading of the saved
    // bytes will spell it, and written as any new part is. Its generation is its own, so that no handle of
    // the part that went comes back to life with it, not even one of a relationship part that went with its
    // source.
    ++part.generation;
    forget_entry(part);
  }
  if (is_new || replaces_removed) part.name = uri;
  part.content = std::move(content);
  changed_ = true;
}

void PartStore::forget_entry(Slot& part) {
  if (part.entry == nullptr) return;
  part.entry = nullptr;
  std::erase(entry_slots_, &part);
}

const Xml* PartStore::find_tree(std::string_view name) const {
  const Tree* tree = find_value(trees_, name);
  return tree == nullptr ? nullptr : &tree->xml;
}

void PartStore::attach_tree(std::string_view name, Xml tree) {
  ++revision_;
  trees_.emplace(slot(name).name, Tree{.xml = std::move(tree)});
}

const std::string* PartStore::owner(const Xml& tree) const {
  for (const auto& [name, loaded] : trees_) {
    if (loaded.xml.same_state(tree)) return &slot(name).name;
  }
  return nullptr;
}

void PartStore::flush() {
  for (auto& [name, tree] : trees_) {
    // Read first: an edit that another thread slips in before the serialisation is then caught next time.
    const std::uint64_t revision = tree.xml.read().revision();
    if (revision == tree.recorded_revision) continue;
    record(name, tree.xml.to_bytes());
    tree.recorded_revision = revision;
  }
}

void PartStore::invalidate(std::string_view name) {
  ++revision_;
  ++slots_.at(ascii::lowered(name)).generation;
  const auto loaded = trees_.extract(name);
  if (loaded && !loaded.mapped().xml.is_poisoned()) loaded.mapped().xml.invalidate();
}

}  // namespace tavix::package
