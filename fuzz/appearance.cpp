#include "appearance.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <utility>

#include "platform/containers.hpp"
#include "text/word.hpp"

namespace tavix::fuzz {
namespace {

/// In no particular order, and without the properties of a paragraph's mark or any marker astray among them.
std::string properties_of(const Document& doc, NodeId owner, std::string_view local) {
  const std::optional<NodeId> properties = text::child(doc, owner, local);
  if (!properties) return {};
  std::set<std::string> found;
  for (const NodeId property : doc.element_children(*properties)) {
    if (text::name(doc, property) == "rPr" || text::marker(text::name(doc, property))) continue;
    found.insert(
        fmt::format("{}={}", text::name(doc, property), doc.attribute(property, ns::w, "val").value_or("")));
  }
  return fmt::format("{}", fmt::join(found, " "));
}

/// Whether a paragraph or a run stands where the text of a story does not reach.
bool is_misplaced(const Document& doc, NodeId id) {
  if (text::name(doc, id) == "r") return text::name(doc, doc.parent(id).value()) != "p";
  return !std::ranges::all_of(doc.ancestors(id),
                              [&](NodeId each) { return text::container(text::name(doc, each)); });
}

}  // namespace

std::optional<std::string> appearance(const text::Story& story) {
  const xml::XmlRead doc = story.xml.read();
  std::string out;
  std::string formatting;
  std::string instructions;
  for (const NodeId id : doc->descendants(story.element)) {
    const std::string_view local = text::name(*doc, id);
    if (is_one_of(local, {"hyperlink", "fldSimple"})) return std::nullopt;
    if (is_one_of(local, {"p", "r"}) && is_misplaced(*doc, id)) return std::nullopt;
    if (local == "p") out += fmt::format("\n[{}]", properties_of(*doc, id, "pPr"));

    const std::optional<NodeId> run = doc->parent(id);
    if (!run || text::name(*doc, *run) != "r") continue;
    if (const auto edge = doc->attribute(id, ns::w, "fldCharType");
        local == "fldChar" && (edge == "begin" || edge == "end")) {
      out += fmt::format("{{{}}}", *edge);
    }
    if (local == "instrText") instructions += doc->text(id);
    if (const std::string characters = text::token(*doc, id); !characters.empty()) {
      const std::string own = properties_of(*doc, *run, "rPr");
      if (std::exchange(formatting, own) != own) out += fmt::format("<{}>", own);
      out += characters;
    }
  }
  return out + instructions;
}

}  // namespace tavix::fuzz
