#include "revisions/metadata.hpp"

#include <chrono>

#include "platform/dates.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"
#include "xml/characters.hpp"

namespace tavix::revisions {
namespace {

/// Whether a document can hold the instant: `w:date` is an XML Schema date-time, whose years run from 1 to
/// 9999 and whose minutes have no leap second.
bool word_can_hold(const DateTime& utc) {
  using namespace std::chrono;
  return utc.date.year() >= year(1) && utc.date.year() <= year(9999) && utc.second < 60s;
}

}  // namespace

std::string timestamp(std::optional<std::string_view> date) {
  const std::optional<DateTime> moment = date ? DateTime::parse(*date) : DateTime::now();
  if (!moment || !moment->offset) throw Error::invalid("date requires a timezone-aware datetime");
  if (!word_can_hold(moment->in_utc())) throw Error::invalid("date is outside the range of Word dates");
  return moment->utc_text();
}

Metadata::Metadata(const Document& doc, std::string_view author, std::optional<std::string_view> date)
    : author_(author) {
  if (author.empty()) throw Error::invalid("A nonempty author is required");
  date_ = timestamp(date);
  xml::check_value(author);
  ids_.emplace(doc);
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
