#pragma once

#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

/// Tables of the model from which typed Python classes and their value coercions can be built.
namespace tavix::schema {

using TextPairs = std::vector<std::pair<std::string_view, std::string_view>>;

/// Full name, prefix of the simple type, name, and each facet's name and value.
using FacadeEnum = std::tuple<std::string_view, std::string_view, std::string_view, TextPairs>;

/// Type id, prefix of the element, class name, whether the content is text, and each property's name and
/// value type.
using FacadeType = std::tuple<std::string_view, std::string_view, std::string_view, bool, TextPairs>;

/// In order of simple type. A facet without a name goes by its value.
std::vector<FacadeEnum> facade_enums();

/// Those that are not abstract, in order of type id.
std::vector<FacadeType> facade_types();

/// The qualified names of element and attribute wherever the attribute's only values are "on" and "off", in
/// order of type id.
TextPairs on_off_attributes();

}  // namespace tavix::schema
