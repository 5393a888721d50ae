#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "schema/attribute.hpp"
#include "schema/names.hpp"
#include "schema/particle.hpp"
#include "schema/slots.hpp"
#include "schema/version.hpp"

// The element types of the schema model. Each is compiled when it is first asked for and then lives,
// unchanged, as long as the process; so do all its texts. Two types are the same when their addresses are.
// Any thread may ask at any time.
namespace tavix::schema {

/// What is known of a type without compiling it.
struct TypeEntry {
  std::string_view id;     ///< "w:CT_P/w:p"; "w:CT_OnOff/" for an abstract type
  std::string_view qname;  ///< "w:p"; empty for an abstract type
  Name element;
  std::uint32_t index;  ///< the position in `type_directory()`
  Version version;
  bool is_abstract;
  bool has_particle;
};

struct Type : TypeEntry {
  std::string_view class_name;
  bool is_leaf;
  bool is_text;
  std::optional<std::string_view> unresolved_base;  ///< a base class whose declarations the model lacks
  std::vector<Attribute> attributes;
  std::vector<Validator> validators;      ///< of the element's text
  NameMap<const TypeEntry*> child_types;  ///< null for a name that several children share
  std::optional<Particle> particle;
  Slots slots;  ///< empty if there is no particle or no fixed order

  /// Members of the record, as reports quote them.
  std::string_view particle_json;
  std::string_view source_json;
  std::string_view validators_json;

  /// The type of a child with this name; null if there is none or more than one.
  const Type* child(Name name) const;
};

/// Every type, in ascending order of id.
std::span<const TypeEntry> type_directory();

const Type& compiled(const TypeEntry& entry);

/// Null if no type has that id.
const TypeEntry* find_type(std::string_view id);

/// The type that a record of the model refers to. That there is none is a defect of the build.
const TypeEntry& referenced_type(std::string_view id);

/// The types that are not abstract and have this element name, in ascending order of id.
std::span<const TypeEntry* const> candidates(Name element);

/// The type of an element whose parent says nothing about it: the only candidate, or else the only one with a
/// content model. Null if that does not settle it.
const Type* global_type(Name element);

/// The first version that has an element of this name, or in this namespace; none if the model has no such
/// element. The abstract types make the empty namespace known from the first version on.
std::optional<Version> element_version(Name element);
std::optional<Version> namespace_version(std::string_view uri);

}  // namespace tavix::schema
