#pragma once

#include <string_view>
#include <variant>
#include <vector>

#include "schema/names.hpp"
#include "schema/rules.hpp"

/// The tests of semantic rules are XPath expressions. Three forms of them are understood; none is guessed at.
namespace tavix::analysis {

/// The values of one attribute on the elements at the end of a path, which may start anywhere in a tree.
struct Selection {
  std::vector<schema::Name> steps;
  schema::Name attribute;
};

/// No selected value occurs twice.
struct Unique {
  Selection values;
};

/// The attribute holds the id of a relationship of this type.
struct RelationshipType {
  schema::Name attribute;
  std::string_view type;
};

/// The attribute holds one of the values selected in another part.
struct Reference {
  schema::Name attribute;
  std::string_view part;
  Selection targets;
};

struct UnknownForm {};

using RuleForm = std::variant<UnknownForm, Unique, RelationshipType, Reference>;

/// The tests of all rules are read once, on first use.
const RuleForm& form_of(const schema::Rule& rule);

}  // namespace tavix::analysis
