#include "package/metadata.hpp"

#include <algorithm>

#include "package/limits.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "xml/characters.hpp"
#include "xml/parser.hpp"

namespace tavix::package {
namespace {

Document parse(const Bytes& source) {
  return xml::parse_bytes_limited(source.view(), max_metadata_bytes, max_metadata_depth);
}

void check_blank(const xml::Node& node) {
  if (node.is_visible_text()) throw Error::invalid("Unexpected text in OPC metadata");
}

void check_record(const Document& doc, NodeId id, const Metadata::Vocabulary& vocabulary) {
  const std::string_view name = doc.element(id).name.local();
  if (!contains(vocabulary.records, name)) throw Error::invalid("Unsupported OPC metadata element: {}", name);
  for (const NodeId child : doc.children(id)) {
    if (doc.find_element(child) != nullptr) {
      throw Error::invalid("OPC metadata records cannot contain elements");
    }
    check_blank(doc.node(child));
  }
}

/// Elements of other namespaces are no records, and are left unexamined.
std::vector<NodeId> checked_records(const Document& doc, const Metadata::Vocabulary& vocabulary) {
  if (!doc.is(doc.root(), vocabulary.uri, vocabulary.root)) throw Error::invalid("Invalid OPC metadata root");
  std::vector<NodeId> records;
  for (const NodeId child : doc.children(doc.root())) {
    const xml::Node& node = doc.node(child);
    check_blank(node);
    if (node.element() == nullptr || !node.element()->name.in(vocabulary.uri)) continue;
    check_record(doc, child, vocabulary);
    records.push_back(child);
  }
  return records;
}

void append(Document& doc, const Metadata::Record& record) {
  const xml::Element& root = doc.element(doc.root());
  xml::Element element{.name = xml::Name(root.name.binding(), record.name), .namespaces = root.namespaces};
  for (const auto& [name, value] : record.attributes) {
    element.attributes.push_back({xml::Name(xml::Binding::none(), name), value});
  }
  doc.add(doc.root(), std::move(element));
}

/// Serialises `doc` to see that it can be, and how far it is from each limit.
Metadata::Room measure(const Document& doc) {
  const std::size_t size = doc.serialize().size();
  check_metadata_size(size);
  std::size_t context = 0;
  for (const NodeId id : doc.descendants(doc.root())) context += doc.element(id).namespaces.context_size();
  const std::size_t record_context = doc.element(doc.root()).namespaces.context_size();
  return {.bytes = max_metadata_bytes - size,
          .records = std::min(xml::max_slots - doc.slot_count(),
                              (xml::max_context_bytes - context) / record_context)};
}

}  // namespace

std::string_view required(const xml::Element& record, std::string_view attribute) {
  const std::string_view value = record.attribute(ns::none, attribute).value_or("");
  if (value.empty()) throw Error::invalid("Missing {} on OPC {}", attribute, record.name.local());
  return value;
}

bool is_token(std::string_view text) {
  return !text.empty() && !unicode::any_of(text, [](char32_t code) {
    return code < 0x20 || code == 0xFFFE || code == 0xFFFF || unicode::is_white_space(code);
  });
}

Metadata::Metadata(Source source, const Document& parsed)
    : source_(std::move(source)),
      root_name_size_(parsed.element(parsed.root()).name.lexical().size()),
      next_id_(parsed.slot_count()) {}

Metadata Metadata::read(Source source, const Vocabulary& vocabulary, const Visitor& visit) {
  const Document doc = parse(source());
  for (const NodeId id : checked_records(doc, vocabulary)) visit(RecordId{xml::slot_of(id)}, doc.element(id));
  return {std::move(source), doc};
}

Metadata::Edit Metadata::prepare(std::vector<RecordId> removed, std::optional<Record> appended) const {
  const Room needed = appended ? room_for(*appended) : Room();
  Edit edit{.removed = std::move(removed), .appended = std::move(appended)};
  if (room_ && needed.bytes <= room_->bytes && needed.records <= room_->records) {
    edit.room_left = {room_->bytes - needed.bytes, room_->records - needed.records};
  } else {
    Metadata trial = *this;
    trial.commit(edit);
    edit.room_left = measure(trial.document());
  }
  return edit;
}

void Metadata::commit(Edit edit) {
  ++commits_;
  for (const RecordId id : edit.removed) {
    if (appended_.erase(id) == 0) removed_.push_back(static_cast<NodeId>(id));
  }
  if (edit.appended) appended_.emplace(RecordId{next_id_++}, std::move(*edit.appended));
  room_ = edit.room_left;
  edited_ = true;
  serialised_.reset();
}

Bytes Metadata::bytes() const {
  if (!edited_) return source_();
  if (!serialised_) serialised_.emplace(document().serialize());
  return *serialised_;
}

Document Metadata::document() const {
  Document doc = parse(source_());
  doc.remove_all(removed_);
  for (const auto& [id, record] : appended_) append(doc, record);
  return doc;
}

Metadata::Room Metadata::room_for(const Record& record) const {
  // The root's name more than covers the record's prefix; a first record also gives the root an end tag.
  std::size_t bytes = record.name.size() + std::string_view("</></>").size() + 2 * root_name_size_;
  for (const auto& [name, value] : record.attributes) {
    const std::size_t value_size = xml::escaped_size(value, xml::Escape::attribute);
    xml::check_attribute_size(value_size);
    bytes += name.size() + value_size + std::string_view(R"( ="")").size();
  }
  return {.bytes = bytes, .records = 1};
}

}  // namespace tavix::package
