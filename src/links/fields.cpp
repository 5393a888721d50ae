#include "links/fields.hpp"

#include <utility>

#include "links/names.hpp"
#include "platform/unicode.hpp"
#include "text/runs.hpp"
#include "text/word.hpp"
#include "xml/parser.hpp"

namespace tavix::links {
namespace {

Document result_run(std::string_view text, std::optional<ByteView> properties) {
  Document run = text::run_text(text);
  if (properties) {
    const Document parsed = xml::parse(*properties);
    if (!parsed.is(parsed.root(), ns::w, "rPr")) throw Error::invalid("Field formatting requires w:rPr");
    run.import_at(parsed, run.root(), 0);
  }
  return run;
}

}  // namespace

Xml field(std::string_view instruction, std::string_view text, std::optional<ByteView> properties) {
  Document doc = text::word_document("fldSimple");
  doc.set_attribute(doc.root(), ns::w, "instr", fmt::format(" {} ", unicode::trimmed(instruction)), "w");
  doc.set_attribute(doc.root(), ns::w, "dirty", "true", "w");
  const Document run = result_run(text, properties);
  doc.import_at(run, doc.root(), 0);
  return Xml::from_document(std::move(doc));
}

Xml ref_field(std::string_view name, std::string_view text, std::string_view switches) {
  if (!is_identifier(name)) {
    throw Error::invalid("REF construction requires a simple identifier bookmark name");
  }
  return field(fmt::format("REF {} {}", name, switches), text);
}

}  // namespace tavix::links
