#include "comments/comments.hpp"

#include "module/bindings/components.hpp"
#include "module/bindings/declare.hpp"

namespace tavix::py {

Exports comments_exports() {
  using comments::Comment;
  using comments::Comments;

  const std::initializer_list<Member> collection = {
      constructor<"NativeComments(package)", construct<Comments, Package>>(),
      method<"items($self)", &Comments::items>(),
      method<"get($self, ident)", &Comments::get>(),
      method<R"(add($self, span, text, author, initials="", date=None))", &Comments::add>(),
  };
  const std::initializer_list<Member> comment = {
      getter<"id", &Comment::id>(),
      getter<"author", &Comment::author>(),
      getter<"text", &Comment::text>(),
      getter<"range", &Comment::range>(),
      getter<"parent", &Comment::parent>(),
      getter<"replies", &Comment::replies>(),
      getter<"resolved", &Comment::resolved>(),
      method<"resolve($self, value=True)", &Comment::resolve>(),
      method<R"(reply($self, text, author, initials="", date=None))", &Comment::reply>(),
      method<"delete($self)", &Comment::delete_>(),
      method<"delete_thread($self)", &Comment::delete_thread>(),
  };
  return {.classes = {Class::of<Comments>("NativeComments", collection),
                      Class::of<Comment>("NativeComment", comment)}};
}

}  // namespace tavix::py
