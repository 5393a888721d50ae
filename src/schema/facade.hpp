#pragma once

#include <string_view>
#include <utility>
#include <vector>

/// Tables of the model from which typed Python classes and their value coercions can be built.
namespace tavix::schema {

using TextPairs = std::vector<std::pair<std::string_view, std::string_view>>;

/// An enumeration of the model.
struct FacadeEnum {
  std::string_view full_name;
  std::string_view prefix;  ///< Of the simple type.
  std::string_view name;
  TextPairs facets;  ///< Each facet's name and value.
};

/// A type of the model that can stand as a class.
struct FacadeType {
  std::string_view type_id;
  std::string_view prefix;  ///< Of the element.
  std::string_view class_name;
  bool is_text;          ///< Whether the content is text.
  TextPairs properties;  ///< Each property's name and value type.
};

/// In order of simple type. A facet without a name goes by its value.
std::vector<FacadeEnum> facade_enums();

/// Those that are not abstract, in order of type id.
std::vector<FacadeType> facade_types();

/// The qualified names of element and attribute wherever the attribute's only values are "on" and "off", in
/// order of type id.
TextPairs on_off_attributes();

}  // namespace tavix::schema
