#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "schema/names.hpp"
#include "schema/version.hpp"

namespace tavix::schema {

/// A semantic rule: a constraint between values that no content model can express.
struct Rule {
  std::size_t index;  ///< the position in `semantic_rules()`, by which reports name it
  Name context;
  std::string_view test;
  Version version;
  std::string_view json;  ///< the record, as reports quote it
};

std::span<const Rule> semantic_rules();

/// The rules whose context is this element, in order of index.
std::span<const Rule* const> rules_for(Name element);

}  // namespace tavix::schema
