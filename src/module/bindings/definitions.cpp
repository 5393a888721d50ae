#include "definitions/numbering.hpp"
#include "definitions/styles.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {
namespace {

using definitions::Level;
using definitions::NumberingInstance;
using definitions::Style;

Level new_level(Omissible<std::string> format, std::optional<std::string> text, std::int64_t start,
                std::optional<std::int64_t> indent, std::int64_t hanging,
                std::optional<std::int64_t> restart) {
  return {std::move(format.given).value_or("decimal"), std::move(text), start, indent, hanging, restart};
}

Class style_class() {
  const std::initializer_list<Member> members = {
      getter<"xml", &Style::xml>(),   getter<"node_id", &Style::node_id>(),
      getter<"id", &Style::id>(),     getter<"kind", &Style::kind>(),
      getter<"name", &Style::name>(), method<"apply($self, xml, id)", &Style::apply>(),
  };
  return Class::of<Style>("Style", members);
}

Class level_class() {
  const std::initializer_list<Member> members = {
      constructor<"Level(format=..., text=None, start=1, indent=None, hanging=360, restart=None)",
                  new_level>(),
      property<"format", &Level::format>(),
      property<"text", &Level::text>(),
      property<"start", &Level::start>(),
      property<"indent", &Level::indent>(),
      property<"hanging", &Level::hanging>(),
      property<"restart", &Level::restart>(),
  };
  return Class::of<Level>("Level", members);
}

Class numbering_instance_class() {
  const std::initializer_list<Member> members = {
      getter<"xml", &NumberingInstance::xml>(),
      getter<"node_id", &NumberingInstance::node_id>(),
      getter<"id", &NumberingInstance::id>(),
      getter<"definition", &NumberingInstance::definition>(),
      method<"apply($self, xml, id, level=0)", &NumberingInstance::apply>(),
      method<"restart($self, start=1, level=0)", &NumberingInstance::restart>(),
  };
  return Class::of<NumberingInstance>("NumberingInstance", members);
}

}  // namespace

Exports definitions_exports() {
  return {.classes = {style_class(), level_class(), numbering_instance_class()},
          .functions = {
              function<"style_items(package)", definitions::style_items>(),
              function<"style_get(package, style_id)", definitions::style_get>(),
              function<"style_find(package, display_name, kind=None)", definitions::style_find>(),
              function<"style_add(package, style_id, display_name, kind, based_on, paragraph, run)",
                       definitions::style_add>(),
              function<"numbering_items(package)", definitions::numbering_items>(),
              function<"numbering_get(package, ident)", definitions::numbering_get>(),
              function<"numbering_add(package, levels)", definitions::numbering_add>(),
          }};
}

}  // namespace tavix::py
