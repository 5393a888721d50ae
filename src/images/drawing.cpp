#include "images/drawing.hpp"

#include <fmt/core.h>

#include "xml/parser.hpp"

namespace tavix::images {
namespace {

constexpr std::string_view markup =
    R"(<w:drawing xmlns:w="{w}" xmlns:wp="{wp}" xmlns:a="{a}" xmlns:pic="{pic}" xmlns:r="{r}">
<wp:inline distT="0" distB="0" distL="0" distR="0">
<wp:extent cx="{cx}" cy="{cy}"/><wp:effectExtent l="0" t="0" r="0" b="0"/>
<wp:docPr id="{id}" name="Picture {id}"/>)"
    R"(<wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>
<a:graphic><a:graphicData uri="{pic}">
<pic:pic><pic:nvPicPr><pic:cNvPr id="{id}" name="Picture {id}"/><pic:cNvPicPr/></pic:nvPicPr>
<pic:blipFill><a:blip/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>
<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>
<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>
</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>)";

NodeId first_element(const Document& drawing, std::string_view uri, std::string_view local) {
  for (const NodeId id : drawing.descendants(drawing.root())) {
    if (drawing.is(id, uri, local)) return id;
  }
  internal_error("a drawing has every element of its markup");
}

}  // namespace

Document inline_drawing(std::uint32_t id, Extent extent, std::string_view description) {
  using fmt::arg;
  Document drawing = xml::parse(fmt::format(markup, arg("w", ns::w), arg("wp", ns::wp), arg("a", ns::a),
                                            arg("pic", ns::pic), arg("r", ns::r), arg("id", id),
                                            arg("cx", extent.width), arg("cy", extent.height)));
  drawing.set_attribute(first_element(drawing, ns::wp, "docPr"), ns::none, "descr", description);
  drawing.set_attribute(first_element(drawing, ns::pic, "cNvPr"), ns::none, "descr", description);
  return drawing;
}

void embed(Document& drawing, std::string_view relationship_id) {
  drawing.set_attribute(first_element(drawing, ns::a, "blip"), ns::r, "embed", relationship_id);
}

}  // namespace tavix::images
