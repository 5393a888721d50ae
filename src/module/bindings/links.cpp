#include "links/bookmarks.hpp"
#include "links/fields.hpp"
#include "links/hyperlinks.hpp"
#include "links/names.hpp"
#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {
namespace {

Xml field(std::string_view instruction, std::string_view text,
          const std::optional<ByteSequence>& properties) {
  return links::field(instruction, text, properties);
}

}  // namespace

Exports links_exports() {
  using links::Bookmark;
  using links::Bookmarks;
  using links::Hyperlink;
  using links::Hyperlinks;

  const std::initializer_list<Member> bookmarks = {
      constructor<"NativeBookmarks(story)", construct<Bookmarks, text::Story>>(),
      method<"items($self)", &Bookmarks::items>(),
      method<"find($self, name)", &Bookmarks::find>(),
      method<"add($self, span, name)", &Bookmarks::add>(),
      method<R"(reference($self, name, text=None, switches=""))", &Bookmarks::reference>(),
  };
  const std::initializer_list<Member> bookmark = {
      getter<"xml", &Bookmark::xml>(),
      getter<"element_id", &Bookmark::node>(),
      getter<"name", &Bookmark::name>(),
      getter<"id", &Bookmark::id>(),
      getter<"range", &Bookmark::range>(),
      method<"remove($self)", &Bookmark::remove>(),
      method<R"(reference($self, text=None, switches=""))", &Bookmark::reference>(),
  };
  const std::initializer_list<Member> hyperlinks = {
      constructor<"NativeHyperlinks(package, story, part_uri=None)",
                  construct<Hyperlinks, Package, text::Story, std::optional<std::string>>>(),
      method<"items($self)", &Hyperlinks::items>(),
      method<"add($self, span, target)", &Hyperlinks::add>(),
      method<"build($self, target, children, part_uri=None)", &Hyperlinks::build>(),
      method<"external_id($self, target, part_uri=None)", &Hyperlinks::external_id>(),
  };
  const std::initializer_list<Member> hyperlink = {
      getter<"xml", &Hyperlink::xml>(),
      getter<"element_id", &Hyperlink::node>(),
      getter<"anchor", &Hyperlink::anchor>(),
      getter<"text", &Hyperlink::text>(),
      property<"target", &Hyperlink::target, &Hyperlink::set_target>(),
      method<"remove($self)", &Hyperlink::remove>(),
  };
  return {
      .classes = {Class::of<Bookmarks>("NativeBookmarks", bookmarks),
                  Class::of<Bookmark>("NativeBookmark", bookmark),
                  Class::of<Hyperlinks>("NativeHyperlinks", hyperlinks),
                  Class::of<Hyperlink>("NativeHyperlink", hyperlink)},
      .functions = {function<"field(instruction, text, properties=None)", field>(),
                    function<"bookmark_name(text)", links::bookmark_name>()},
  };
}

}  // namespace tavix::py
