#include "schema/types.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/immortal.hpp"
#include "platform/integers.hpp"
#include "platform/scanning.hpp"
#include "schema/embedded.hpp"
#include "schema/lookup.hpp"
#include "schema/record.hpp"

namespace tavix::schema {
namespace {

/// Cuts the first `size` characters, and the separator after them, off `text`.
std::string_view take(std::string_view& text, std::size_t size) {
  const std::string_view taken = text.substr(0, size);
  text = text.substr(size + 1);
  return taken;
}

TypeEntry take_entry(std::string_view& directory, std::size_t index) {
  const std::string_view id = take_until(directory, " ").value();
  const std::string_view qname = id.substr(id.rfind('/') + 1);
  return {
      .id = id,
      .qname = qname,
      .element = expand(qname),
      .index = static_cast<std::uint32_t>(index),
      .version = rank(take_until(directory, " ").value()).value(),
      .is_abstract = qname.empty(),
      .has_particle = take_until(directory, " ").value() == "particle",
  };
}

NameMap<const TypeEntry*> compile_child_types(const Record& children) {
  NameMap<const TypeEntry*> types;
  for (const Record& id : children.items()) {
    const TypeEntry& child = referenced_type(id.text());
    const auto [found, is_new] = types.try_emplace(child.element, &child);
    if (!is_new) found->second = nullptr;
  }
  return types;
}

Type compile_type(const TypeEntry& entry, const Record& record) {
  Type type{};
  static_cast<TypeEntry&>(type) = entry;
  type.class_name = record["class_name"].text();
  type.is_leaf = record["is_leaf"].is_true();
  type.is_text = record["is_text"].is_true();
  type.unresolved_base = record["unresolved_base"].optional_text();
  type.attributes = record["attributes"].map(Attribute::compile);
  type.validators = record["validators"].map(Validator::compile);
  type.child_types = compile_child_types(record["children"]);
  if (entry.has_particle) {
    type.particle = Particle::compile(record["particle"]);
    type.slots = particle_slots(*type.particle);
  }
  type.particle_json = record["particle"].json();
  type.source_json = record["source"].json();
  type.validators_json = record["validators"].json();
  return type;
}

/// The entries, and for each the line of JSON from which its type is compiled on demand.
class Directory {
 public:
  Directory() : types_(std::ranges::count(embedded::type_directory, '\n')) {
    entries_.reserve(types_.size());
    lines_.reserve(types_.size());
    std::string_view directory = embedded::type_directory;
    std::string_view lines = embedded::types;
    while (!directory.empty()) {
      entries_.push_back(take_entry(directory, entries_.size()));
      lines_.push_back(take(lines, parse_integer<std::size_t>(take_until(directory, "\n").value()).value()));
    }
  }

  std::span<const TypeEntry> entries() const { return entries_; }

  const Type& compiled(const TypeEntry& entry) {
    const Type* type = types_[entry.index].load(std::memory_order_acquire);
    return type ? *type : compile_once(entry);
  }

 private:
  const Type& compile_once(const TypeEntry& entry) {
    const std::scoped_lock lock(mutex_);
    std::atomic<const Type*>& type = types_[entry.index];
    if (type == nullptr) type = &immortal(compile_type(entry, Section(lines_[entry.index]).root()));
    return *type;
  }

  std::vector<TypeEntry> entries_;
  std::vector<std::string_view> lines_;
  std::vector<std::atomic<const Type*>> types_;
  std::mutex mutex_;
};

Directory& directory() {
  static auto& instance = *new Directory;
  return instance;
}

NameMap<std::vector<const TypeEntry*>> index_candidates() {
  NameMap<std::vector<const TypeEntry*>> index(type_directory().size());
  for (const TypeEntry& entry : type_directory()) {
    if (!entry.is_abstract) index[entry.element].push_back(&entry);
  }
  return index;
}

std::unordered_map<std::string_view, Version> index_namespace_versions() {
  std::unordered_map<std::string_view, Version> index;
  for (const TypeEntry& entry : type_directory()) {
    Version& first = index.try_emplace(entry.element.uri, entry.version).first->second;
    first = std::min(first, entry.version);
  }
  return index;
}

}  // namespace

const Type* Type::child(Name name) const {
  const auto* entry = find_value(child_types, name);
  return entry && *entry ? &compiled(**entry) : nullptr;
}

std::span<const TypeEntry> type_directory() { return directory().entries(); }

const Type& compiled(const TypeEntry& entry) { return directory().compiled(entry); }

const TypeEntry* find_type(std::string_view id) { return find_sorted(type_directory(), &TypeEntry::id, id); }

const TypeEntry& referenced_type(std::string_view id) {
  if (const TypeEntry* entry = find_type(id)) return *entry;
  internal_error(fmt::format("generated schema JSON refers to the unknown type {}", id));
}

std::span<const TypeEntry* const> candidates(Name element) {
  static const auto& index = immortal(index_candidates());
  if (const auto* entries = find_value(index, element)) return *entries;
  return {};
}

const Type* global_type(Name element) {
  const auto entries = candidates(element);
  if (entries.size() == 1) return &compiled(*entries.front());
  if (std::ranges::count_if(entries, &TypeEntry::has_particle) != 1) return nullptr;
  return &compiled(**std::ranges::find_if(entries, &TypeEntry::has_particle));
}

std::optional<Version> element_version(Name element) {
  const auto entries = candidates(element);
  if (entries.empty()) return std::nullopt;
  return std::ranges::min(entries, {}, &TypeEntry::version)->version;
}

std::optional<Version> namespace_version(std::string_view uri) {
  static const auto& index = immortal(index_namespace_versions());
  if (const Version* version = find_value(index, uri)) return *version;
  return std::nullopt;
}

}  // namespace tavix::schema
