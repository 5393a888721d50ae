// Any bytes as XML. What parses is written so that we read the same tree back, and libxml2 reads it too.

#include <libxml/parser.h>

#include <algorithm>
#include <memory>
#include <string>

#include "laws.hpp"
#include "libfuzzer.hpp"
#include "xml/describe.hpp"
#include "xml/fragment.hpp"
#include "xml/parser.hpp"

namespace tavix::fuzz {
namespace {

/// None when the tree is refused for a limit.
std::optional<std::string> serialized(const Document& doc) {
  try {
    return doc.serialize();
  } catch (const Error& refusal) {
    if (!refusal.message().ends_with(" limit")) broken("only a limit stops a tree", refusal.message());
    return std::nullopt;
  }
}

void require_well_formed(std::string_view bytes) {
  constexpr int options = XML_PARSE_HUGE | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET;
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> read(
      xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, "UTF-8", options), xmlFreeDoc);
  if (read == nullptr) broken("another parser reads what we write", bytes);
}

bool same_bindings(const xml::Bindings& left, const xml::Bindings& right) {
  return left.size() == right.size() &&
         std::ranges::all_of(left, [&](const xml::Binding& binding) { return right.contains(binding); });
}

void check_document(const Document& doc) {
  const std::optional<std::string> bytes = serialized(doc);
  if (!bytes) return;
  const Document again = require_same_tree(doc, *bytes);
  require_equal(again.serialize(), *bytes, "a second serialisation is the first");
  require_well_formed(*bytes);

  const NodeId last = doc.element_ids().back();
  if (!same_bindings(doc.element(last).namespaces, again.element(again.element_ids().back()).namespaces)) {
    broken("a serialised element keeps its bindings", *bytes);
  }
  require_same_tree(doc.subtree(last), doc.serialize_subtree(last));
  xml::describe(doc, last);
}

void check_as_fragment(std::string_view input) {
  Document host = xml::parse(R"(<a xmlns="urn:a" xmlns:w="urn:w">before<b/></a>)");
  const std::uint64_t revision = host.revision();
  if (attempt([&] { xml::insert_fragment(host, host.root(), 1, input); })) {
    check_document(host);
  } else {
    expect(host.revision() == revision, "a refused fragment changes nothing");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = view_of(data, size);
  if (const auto doc = unless_refused([&] { return xml::parse(input); })) check_document(*doc);
  check_as_fragment(input);
  return 0;
}

}  // namespace tavix::fuzz
