#include "package/package.hpp"

#include "images/add_image.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"
#include "module/bindings/locked.hpp"
#include "package_schema/custom_xml.hpp"
#include "platform/containers.hpp"

namespace tavix::py {
namespace {

std::vector<Relationship> relationships(const PackageData& data, std::string_view source) {
  return to_vector(data.relationships(source));
}

std::string add_relationship(PackageData& data, std::string_view source, std::string_view type,
                             std::string_view target, std::string_view mode,
                             std::optional<std::string_view> id) {
  return data.add_relationship(source, type, target, mode, id);
}

}  // namespace

template <>
struct Convert<Relationship> {
  static Object to(const Relationship& relationship) {
    Object dict = Object::steal(PyDict_New());
    set_item(dict, "id", relationship.id);
    set_item(dict, "type", relationship.type);
    set_item(dict, "target", relationship.target);
    set_item(dict, "target_mode", name_of(relationship.target_mode));
    return dict;
  }
};

Exports package_exports() {
  const std::initializer_list<Member> package_members = {
      constructor<"Package(data)", Package::from_bytes>(
          "The package retains every loaded XML part; cloned handles never copy document state."),
      static_method<"new()", Package::new_>(),

      getter<"main_part", &Package::main_part>(),
      method<"same_state($self, other)", &Package::same_state>(),
      method<"resolve_part($self, uri)", &Package::resolve_part>(),
      method<"part_names($self)", locked<&PackageData::part_names>>(),
      method<"part($self, uri)", &Package::part>(),
      method<"xml($self, uri)", &Package::xml>(),
      method<"owner($self, xml)", &Package::owner>(),
      method<"read_part($self, uri)", locked<&PackageData::data>>(),
      method<"content_type($self, uri)", locked<&PackageData::content_type>>(),

      method<"set_content_type($self, uri, content_type)", locked<&PackageData::set_content_type>>(),
      method<"add_part($self, uri, content_type, data)", &Package::add_part>(),
      method<"replace_part($self, uri, data)", &Package::replace_part>(),
      method<"remove_part($self, uri)", locked<&PackageData::remove_part>>(),

      method<"relationships($self, source_uri)", locked<relationships>>(),
      method<"relationship_part($self, source_uri, relationship_id)",
             locked<&PackageData::relationship_part>>(),
      method<"relationship_target($self, source_uri, target)", &Package::relationship_target>(),
      method<"add_relationship($self, source_uri, relationship_type, target, "
             R"(target_mode="Internal", relationship_id=None))",
             locked<add_relationship>>(),
      method<"remove_relationship($self, source_uri, relationship_id)", &Package::remove_relationship>(),
      method<"relationship_id($self, source_uri, target_uri)", locked<&PackageData::relationship_id>>(),

      method<"set_custom_xml($self, item_id, data, schema_uri=None)", package_schema::set_custom_xml>(),
      method<"bytes($self)", &Package::to_bytes, Gil::released>(),
      method<"save($self, path)", &Package::save>(),
  };
  const std::initializer_list<Member> part_members = {
      getter<"uri", &Part::uri>(),
      getter<"content_type", &Part::content_type>(),
      getter<"xml", &Part::xml>(),
      method<"read_bytes($self)", &Part::read_bytes>(),
      method<"replace($self, data)", &Part::replace>(),
      method<R"(add_image($self, data, content_type=None, width=None, height=None, description=""))",
             images::add_image>(),
  };
  return {.classes = {Class::of<Package>("Package", package_members), Class::of<Part>("Part", part_members)}};
}

}  // namespace tavix::py
