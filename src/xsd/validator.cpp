#include "xsd/validator.hpp"

#include <fmt/core.h>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <libxml/xmlschemastypes.h>

#include <algorithm>
#include <climits>
#include <exception>
#include <filesystem>
#include <mutex>
#include <ranges>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/ascii.hpp"
#include "platform/containers.hpp"
#include "platform/error.hpp"
#include "platform/exit_delay.hpp"
#include "platform/files.hpp"
#include "platform/unicode.hpp"
#include "schema/embedded.hpp"
#include "xml/limits.hpp"
#include "xsd/sources.hpp"

namespace tavix::xsd {
namespace {

template <auto free>
struct FreeWith {
  void operator()(auto* object) const noexcept { free(object); }
};

template <class T, auto free>
using Owned = std::unique_ptr<T, FreeWith<free>>;

struct Diagnostic {
  int code;
  std::string message;
  const void* node;
};

/// Collects, while it lives, whatever libxml2 has to say on this thread. Without it that would go to the
/// standard error stream or to the handler of another user of the library, such as lxml, whose handler waits
/// for the interpreter lock while we hold the locks of trees.
class Capture {
 public:
  Capture() { xmlSetStructuredErrorFunc(this, callback); }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { xmlSetStructuredErrorFunc(previous_context_, previous_handler_); }

  /// A template, since later versions of the library pass a pointer to const.
  template <class Record>
  static void callback(void* self, Record* error) noexcept {
    if (self != nullptr && error != nullptr) static_cast<Capture*>(self)->add(*error);
  }

  std::vector<Diagnostic> take() {
    if (failure_) std::rethrow_exception(failure_);
    return std::exchange(diagnostics_, {});
  }

 private:
  /// No exception may unwind through the library, so one is kept for `take` to throw.
  void add(const xmlError& error) noexcept {
    try {
      // A long message is cut at a number of bytes, which may lie inside a character.
      const std::string message = unicode::repaired(error.message != nullptr ? error.message : "");
      diagnostics_.push_back({error.code, std::string(unicode::trimmed(message)), error.node});
    } catch (...) {
      failure_ = std::current_exception();
    }
  }

  xmlStructuredErrorFunc previous_handler_ = xmlStructuredError;
  void* previous_context_ = xmlStructuredErrorContext;
  std::vector<Diagnostic> diagnostics_;
  std::exception_ptr failure_;
};

void initialize_library() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSchemaInitTypes();
  });
}

/// libxml2 takes every location for a URI, in which "#", "?" and "%" mean something else than in a path.
std::string file_uri(std::string_view path) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::canonical(path, failure);
  if (failure) throw Error::io(failure.value());

  static constexpr ascii::ByteSet plain_punctuation("/-._~");
  std::string uri = "file://";
  for (const char c : absolute.native()) {
    if (ascii::is_alphanumeric(c) || plain_punctuation.contains(c)) {
      uri += c;
    } else {
      uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
  }
  return uri;
}

[[noreturn]] void refuse_compilation(const std::vector<Diagnostic>& diagnostics) {
  const auto messages = std::views::transform(diagnostics, &Diagnostic::message);
  throw Error::invalid("Bundled XSD compilation failed: {}", joined(messages, "; "));
}

/// libxml2 only warns of this, and the schema that it then makes would reject valid documents.
bool is_lost_import(const Diagnostic& diagnostic) {
  return diagnostic.code == XML_SCHEMAP_WARN_UNLOCATED_SCHEMA;
}

Owned<xmlSchema, xmlSchemaFree> compile() {
  const std::string& driver = sources().driver();
  initialize_library();
  const TemporaryDirectory directory;
  for (const auto& file : schema::embedded::xsd_files()) directory.write(file.name, file.text);
  const std::string uri = file_uri(directory.write("all.xsd", driver));

  Capture capture;
  const Owned<xmlSchemaParserCtxt, xmlSchemaFreeParserCtxt> parser(xmlSchemaNewParserCtxt(uri.c_str()));
  xmlSchemaSetParserStructuredErrors(parser.get(), Capture::callback, &capture);
  Owned<xmlSchema, xmlSchemaFree> compiled(xmlSchemaParse(parser.get()));
  const std::vector<Diagnostic> diagnostics = capture.take();
  if (!compiled || std::ranges::any_of(diagnostics, is_lost_import)) refuse_compilation(diagnostics);
  return compiled;
}

Owned<xmlDoc, xmlFreeDoc> parse(std::string_view text) {
  static_assert(xml::max_bytes < INT_MAX, "libxml2 can take any serialised tree");
  constexpr int options = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;
  const Capture ignored;
  Owned<xmlDoc, xmlFreeDoc> doc(
      xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, options));
  if (!doc) throw Error::invalid("Cannot parse XSD validation view: Got a Null pointer");
  return doc;
}

using ElementNumbers = std::unordered_map<const void*, std::size_t>;

void number_elements(xmlNode* first, ElementNumbers& numbers) {
  for (xmlNode* element = first; element != nullptr; element = xmlNextElementSibling(element)) {
    numbers.emplace(element, numbers.size());
    number_elements(xmlFirstElementChild(element), numbers);
  }
}

std::vector<Violation> locate(std::vector<Diagnostic> diagnostics, xmlDoc& doc) {
  if (diagnostics.empty()) return {};
  ElementNumbers numbers;
  number_elements(xmlDocGetRootElement(&doc), numbers);
  std::vector<Violation> violations;
  for (Diagnostic& diagnostic : diagnostics) {
    const std::size_t* number = find_value(numbers, diagnostic.node);
    violations.push_back(
        {diagnostic.code, std::move(diagnostic.message), number ? std::optional(*number) : std::nullopt});
  }
  return violations;
}

}  // namespace

bool Violation::concerns_content_model() const noexcept {
  return code == XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4 || code == XML_SCHEMAV_ELEMENT_CONTENT;
}

struct Validator::Compiled {
  Owned<xmlSchema, xmlSchemaFree> schema = compile();
  Owned<xmlSchemaValidCtxt, xmlSchemaFreeValidCtxt> context{xmlSchemaNewValidCtxt(schema.get())};
};

Validator::Validator() : compiled_(std::make_unique<Compiled>()) {
  if (!compiled_->context) refuse_compilation({});
}

/// A thread may end at any moment, even after the library has been finalised.
Validator::~Validator() {
  const ExitDelay delay;
  if (delay.is_too_late()) std::ignore = compiled_.release();
  compiled_.reset();
}

Validator& Validator::of_this_thread() {
  thread_local Validator validator;
  return validator;
}

std::vector<Violation> Validator::validate(std::string_view text) {
  const auto doc = parse(text);
  xmlSchemaValidCtxt* const context = compiled_->context.get();
  Capture capture;
  xmlSchemaSetValidStructuredErrors(context, Capture::callback, &capture);
  const int status = xmlSchemaValidateDoc(context, doc.get());
  xmlSchemaSetValidStructuredErrors(context, nullptr, nullptr);
  if (status < 0) throw Error::invalid("libxml2 XSD validation failed internally");
  return locate(capture.take(), *doc);
}

}  // namespace tavix::xsd
