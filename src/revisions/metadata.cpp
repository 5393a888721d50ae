#include "revisions/metadata.hpp"

#include "platform/dates.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"

namespace tavix::revisions {

std::string timestamp(std::optional<std::string_view> date) {
  const std::optional<DateTime> moment = date ? DateTime::parse(*date) : DateTime::now();
  if (!moment || !moment->offset) throw Error::invalid("date requires a timezone-aware datetime");
  return moment->utc_text();
}

Metadata::Metadata(const Document& doc, std::string_view author, std::optional<std::string_view> date)
    : author_(author) {
  if (author.empty()) throw Error::invalid("A nonempty author is required");
  date_ = timestamp(date);
  xml::check_value(author);
  ids_ = text::free_revision_ids(doc);
}

xml::Element Metadata::stamp(std::string_view local) {
  thread_local const xml::Name author(ns::w, "author", "w");
  thread_local const xml::Name date(ns::w, "date", "w");
  thread_local const xml::Name id(ns::w, "id", "w");

  xml::check_attribute_value(author_);
  xml::Element made = text::word_element(local);
  made.attributes = {{author, author_}, {date, date_}, {id, std::to_string(draw_id())}};
  return made;
}

Document Metadata::element(std::string_view local, const Document& child) {
  Document made = Document::from_element(stamp(local));
  made.import(child, made.root());
  return made;
}

}  // namespace tavix::revisions
