#include "text/projection.hpp"

#include <algorithm>
#include <utility>

#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "text/revision_markup.hpp"
#include "text/word.hpp"

namespace tavix::text {
namespace {

bool is_text_element(std::string_view local) noexcept { return local == "t" || local == "delText"; }

bool is_comment_or_pi(const xml::Node& node) noexcept {
  return node.element() == nullptr && node.text() == nullptr;
}

/// The text of a run child other than `w:t` and `w:delText`. White space between elements is only layout.
std::string_view fixed_token(const xml::Node& node, std::string_view local) noexcept {
  if (node.element() == nullptr) return node.is_visible_text() ? object_character : "";
  if (local == "tab") return "\t";
  if (local == "br" || local == "cr") {
    const bool wraps = node.element()->attribute(ns::w, "type").value_or("textWrapping") == "textWrapping";
    return wraps ? "\v" : object_character;
  }
  const bool silent = is_one_of(
      local, {"rPr", "fldChar", "instrText", "delInstrText", "lastRenderedPageBreak", "footnoteRef",
              "endnoteRef", "annotationRef", "commentReference", "footnoteReference", "endnoteReference"});
  return silent ? "" : object_character;
}

class Projector {
 public:
  Projector(const Document& doc, View view, Detail detail, Projection& out)
      : doc_(doc), view_(view), detail_(detail), out_(out) {}

  void paragraph(NodeId id) {
    for (const NodeId child : doc_.children(id)) {
      const std::size_t start = out_.length;
      inline_node(child);
      if (wants_layout()) out_.spans.push_back({child, start, out_.length});
    }
    for (const Field& field : out_.open) protect_from(field.start, Protected::Kind::opaque);
  }

 private:
  bool wants_layout() const noexcept { return detail_ >= Detail::layout; }

  /// Counts a node as read, and notes where it starts.
  void locate(NodeId id) {
    ++out_.nodes;
    if (detail_ == Detail::markers) out_.markers.emplace(id, out_.length);
  }

  void protect(std::size_t start, std::size_t end, Protected::Kind kind) {
    if (wants_layout()) out_.protected_.push_back({start, end, kind});
  }

  void protect_from(std::size_t start, Protected::Kind kind) { protect(start, out_.length, kind); }
  void zero_width_mark() { protect_from(out_.length, Protected::Kind::opaque); }

  void object() {
    out_.push();
    protect_from(out_.length - 1, Protected::Kind::opaque);
  }

  void append(std::string_view text) {
    out_.text += text;
    out_.length += unicode::length(text);
  }

  void content(NodeId id) {
    for (const NodeId child : doc_.children(id)) inline_node(child);
  }

  void inline_node(NodeId id) {
    locate(id);
    const std::string_view local = name(doc_, id);
    if (local == "r") {
      run(id);
    } else if (local == "ins" || local == "del") {
      wrapper(id, (local == "ins") == (view_ == View::current));
    } else if (local == "hyperlink") {
      wrapper(id, true);
    } else if (local == "fldSimple") {
      simple_field(id);
    } else if (visible_ && !range_marker(local) && !is_one_of(local, {"pPr", "proofErr"})) {
      opaque(doc_.node(id));
    }
  }

  void opaque(const xml::Node& node) {
    if (is_comment_or_pi(node)) {
      zero_width_mark();
    } else if (node.element() != nullptr || node.is_visible_text()) {
      object();
    }
  }

  void wrapper(NodeId id, bool shown) {
    const std::size_t start = out_.length;
    const bool outer = std::exchange(visible_, visible_ && shown);
    content(id);
    visible_ = outer;
    protect_from(start, Protected::Kind::wrapper);
  }

  void run(NodeId id) {
    const std::size_t start = out_.length;
    for (const NodeId child : doc_.children(id)) {
      locate(child);
      if (visible_) run_child(id, child);
    }
    if (visible_ && wants_layout() && history(doc_, id)) protect_from(start, Protected::Kind::wrapper);
  }

  void run_child(NodeId run, NodeId id) {
    const xml::Node& node = doc_.node(id);
    const std::string_view local = name(doc_, id);
    if (is_text_element(local)) {
      text_element(node);
    } else if (local == "fldChar") {
      field_character(run, node.element()->attribute(ns::w, "fldCharType"));
    } else if (local == "instrText" || local == "delInstrText") {
      if (wants_layout()) (out_.open.empty() ? loose_code() : out_.open.back().instruction) += doc_.text(id);
    } else if (is_comment_or_pi(node) || is_one_of(local, {"footnoteRef", "endnoteRef", "annotationRef"})) {
      zero_width_mark();
    } else if (const std::string_view shown = fixed_token(node, local); shown == object_character) {
      object();
    } else if (!shown.empty()) {
      append(shown);
    }
  }

  void text_element(const xml::Node& node) {
    const std::size_t start = out_.length;
    bool plain = true;
    for (const NodeId child : node.children()) {
      if (const xml::Text* piece = doc_.node(child).text()) {
        append(piece->value);
      } else {
        plain = false;
      }
    }
    if (!plain) protect(start, std::max(out_.length, start + 1), Protected::Kind::opaque);
  }

  std::string& loose_code() {
    if (out_.loose.empty() || out_.loose.back().offset != out_.length) {
      out_.loose.push_back({out_.length, {}});
    }
    return out_.loose.back().code;
  }

  Field begin_field(NodeId node) const {
    const std::size_t here = out_.length;
    return {.begin_node = node, .start = here, .result_start = here, .result_end = here, .end = here};
  }

  void end_field(Field field) {
    field.result_end = out_.length;
    if (field.result_start == field.result_end) out_.push();
    field.end = out_.length;
    if (wants_layout()) out_.fields.push_back(std::move(field));
  }

  void simple_field(NodeId id) {
    Field field = begin_field(id);
    content(id);
    if (!visible_) return;
    if (wants_layout()) field.instruction = doc_.attribute(id, ns::w, "instr").value_or("");
    end_field(std::move(field));
  }

  void field_character(NodeId run, std::optional<std::string_view> type) {
    if (type == "begin") {
      out_.open.push_back(begin_field(run));
    } else if (type == "separate" && !out_.open.empty()) {
      out_.open.back().separate_node = run;
      out_.open.back().result_start = out_.length;
    } else if (type == "end" && !out_.open.empty()) {
      out_.open.back().end_node = run;
      end_field(std::move(out_.open.back()));
      out_.open.pop_back();
    } else {
      zero_width_mark();
      if (wants_layout()) loose_code().append(object_character).append(type.value_or(""));
    }
  }

  const Document& doc_;
  View view_;
  Detail detail_;
  Projection& out_;
  bool visible_ = true;
};

}  // namespace

void Projection::push() {
  text += object_character;
  ++length;
}

void Projection::clear() noexcept {
  text.clear();
  length = 0;
  nodes = 0;
  spans.clear();
  protected_.clear();
  fields.clear();
  open.clear();
  loose.clear();
  if (!markers.empty()) markers.clear();
}

void project(const Document& doc, NodeId id, View view, Detail detail, Projection& projection) {
  projection.clear();
  Projector(doc, view, detail, projection).paragraph(id);
}

Projection paragraph(const Document& doc, NodeId id, View view, Detail detail) {
  Projection projection;
  project(doc, id, view, detail, projection);
  return projection;
}

std::string token(const Document& doc, NodeId id) {
  const std::string_view local = name(doc, id);
  return is_text_element(local) ? doc.text(id) : std::string(fixed_token(doc.node(id), local));
}

}  // namespace tavix::text
