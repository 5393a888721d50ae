#include "importing/scan.hpp"

#include <algorithm>

#include "platform/containers.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::importing {
namespace {

bool is_refused(std::string_view word_name) {
  return is_one_of(word_name,
                   {"sdt", "sectPr", "object", "fldChar", "fldSimple", "instrText", "permStart", "permEnd",
                    "altChunk", "dataBinding", "annotationRef", "lvlPicBulletId", "commentRangeStart",
                    "commentRangeEnd", "commentReference", "footnoteReference", "endnoteReference"});
}

bool is_style_reference(std::string_view word_name) {
  return is_one_of(word_name,
                   {"pStyle", "rStyle", "basedOn", "next", "link", "tblStyle", "styleLink", "numStyleLink"});
}

bool names_relationship(const xml::Name& attribute) {
  return attribute.in(ns::r) || attribute.is(ns::o, "relid");
}

void check_supported(const Document& doc, NodeId id) {
  const xml::Name& name = doc.element(id).name;
  if (text::is_revision(doc, id) || is_refused(text::name(doc, id))) {
    throw Error::unsupported("Unsupported imported structure: {}", name.local());
  }
  if (name.is(ns::v, "shape")) throw Error::unsupported("VML shape identity/dependencies are unsupported");
  if (name.is(ns::a, "stCxn") || name.is(ns::a, "endCxn")) {
    throw Error::unsupported("Drawing connector identities are unsupported");
  }
}

std::string referenced_style(const Staged& reference) {
  const std::optional<std::string_view> id = reference.word_attribute("val");
  if (!id) throw Error::invalid("Style reference has no value");
  return std::string(*id);
}

}  // namespace

void Scanner::scan(const Staged& copy) {
  schedule(copy);
  while (!steps_.empty()) {
    const Step step = steps_.back();
    steps_.pop_back();
    step.visit == Visit::by_name ? rewrite_by_name(step.element) : rewrite_attributes(step.element);
  }
}

void Scanner::schedule(const Staged& copy) {
  const auto earlier = std::ssize(steps_);
  for (const NodeId id : copy.doc->descendants(copy.id)) {
    steps_.push_back({copy.with_id(id), Visit::by_name});
    steps_.push_back({copy.with_id(id), Visit::attributes});
  }
  std::reverse(steps_.begin() + earlier, steps_.end());
}

void Scanner::rewrite_by_name(const Staged& staged) {
  check_supported(*staged.doc, staged.id);
  if (has_drawing_id(staged.element())) {
    staged.doc->set_attribute(staged.id, ns::none, "id", identifiers_.drawings.allocate());
  } else {
    rewrite_word_element(staged, text::name(*staged.doc, staged.id));
  }
}

void Scanner::rewrite_word_element(const Staged& staged, std::string_view name) {
  if (is_style_reference(name)) {
    refer(staged, definitions_.style(referenced_style(staged)));
  } else if (name == "numId") {
    refer(staged, definitions_.num(integer(staged.word_attribute("val"))));
  } else if (name == "abstractNumId") {
    refer(staged, definitions_.abstract_num(integer(staged.word_attribute("val"))));
  } else if (name == "nsid") {
    staged.set_word_attribute("val", identifiers_.nsids.allocate());
  } else if (name == "hyperlink") {
    bookmarks_.note_hyperlink(staged);
  } else if (name == "bookmarkStart") {
    bookmarks_.carry_start(staged);
  } else if (name == "bookmarkEnd") {
    bookmarks_.carry_end(staged);
  }
}

void Scanner::refer(const Staged& reference, const Carried& definition) {
  reference.set_word_attribute("val", definition.id);
  if (definition.copy) schedule(*definition.copy);
}

void Scanner::rewrite_attributes(const Staged& staged) {
  if (staged.element().attribute(ns::w14, "paraId")) {
    staged.doc->set_attribute(staged.id, ns::w14, "paraId", identifiers_.paragraphs.allocate());
  }
  for (const xml::Attribute& attribute : staged.element().attributes) {
    if (names_relationship(attribute.name)) links_.follow(staged, attribute);
  }
}

}  // namespace tavix::importing
