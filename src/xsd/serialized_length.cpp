#include "xsd/serialized_length.hpp"

#include <utility>

#include "xml/characters.hpp"
#include "xml/limits.hpp"

namespace tavix::xsd {

void SerializedLength::open(const xml::Name& name) {
  if (!open_.empty()) add_child();
  const std::size_t name_size = name.lexical().size();
  size_ += 1 + name_size;
  open_.push_back({name_size, false});
}

void SerializedLength::declare(const xml::Binding& binding) {
  const std::size_t prefix_size = binding.prefix().empty() ? 0 : 1 + binding.prefix().size();
  size_ += std::string_view(R"( xmlns="")").size() + prefix_size +
           xml::escaped_size(binding.uri(), xml::Escape::attribute);
}

void SerializedLength::attribute(const xml::Attribute& attribute) {
  const std::size_t value_size = xml::escaped_size(attribute.value, xml::Escape::attribute);
  xml::check_attribute_size(value_size);
  size_ += std::string_view(R"( ="")").size() + attribute.name.lexical().size() + value_size;
}

void SerializedLength::close() {
  const Open element = open_.back();
  open_.pop_back();
  size_ += element.has_children ? std::string_view("</>").size() + element.name_size
                                : std::string_view("/>").size();
  complete();
}

void SerializedLength::text(std::string_view value) {
  add_child();
  size_ += xml::escaped_size(value, xml::Escape::text);
  complete();
}

void SerializedLength::comment(std::string_view value) {
  add_child();
  size_ += std::string_view("<!---->").size() + value.size();
  complete();
}

void SerializedLength::pi(std::string_view markup) {
  add_child();
  size_ += std::string_view("<?").size() + std::string_view("?>").size() + markup.size();
  complete();
}

/// The first child ends the start tag.
void SerializedLength::add_child() {
  if (std::exchange(open_.back().has_children, true)) return;
  size_ += std::string_view(">").size();
}

void SerializedLength::complete() const { xml::check_serialized_size(size_); }

}  // namespace tavix::xsd
