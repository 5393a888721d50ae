#include "xml/parser.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/blocks.hpp"
#include "platform/containers.hpp"
#include "xml/attribute_reader.hpp"
#include "xml/characters.hpp"
#include "xml/declaration.hpp"
#include "xml/name_cache.hpp"
#include "xml/name_hash.hpp"
#include "xml/references.hpp"
#include "xml/tokenizer.hpp"

namespace tavix::xml {
namespace {

/// The start of a tag or instruction up to white space, and the rest.
std::pair<std::string_view, std::string_view> split_name(std::string_view content) noexcept {
  const std::size_t end = white_space.find_in(content);
  return {content.substr(0, end), content.substr(end)};
}

bool is_declaration(const RawAttribute& attribute) noexcept {
  return attribute.name == "xmlns" || attribute.name.starts_with("xmlns:");
}

Binding declared_binding(const RawAttribute& declaration) {
  std::string_view prefix;
  if (declaration.name != "xmlns") {
    prefix = declaration.name.substr(declaration.name.find(':') + 1);
    check_local(prefix);
  }
  check_binding(prefix, declaration.value);
  return {prefix, declaration.value};
}

/// Whether two prefixes in `scope` stand for one namespace. Only then can attributes that differ as written
/// have one expanded name.
bool shares_a_namespace(const Bindings& scope) {
  struct Hash {
    std::size_t operator()(const Binding* binding) const noexcept { return binding->uri_hash(); }
  };
  struct Equal {
    bool operator()(const Binding* a, const Binding* b) const noexcept {
      return ns::same(a->uri(), b->uri());
    }
  };
  std::unordered_set<const Binding*, Hash, Equal> namespaces;
  namespaces.reserve(scope.size());
  for (const Binding& binding : scope) {
    if (!binding.prefix().empty() && !namespaces.insert(&binding).second) return true;
  }
  return false;
}

/// Finds attributes that differ as written but have one expanded name. That takes two prefixes of one
/// namespace, so nothing is recorded until a second prefix appears, and nothing at all when `ambiguous()`,
/// asked then, says that no two prefixes in scope share a namespace.
class DuplicateFinder {
 public:
  /// Checks the last of `attributes` against the others, which earlier calls have seen.
  template <class Ambiguous>
  void check_last(std::span<const Attribute> attributes, Ambiguous&& ambiguous) {
    const std::string_view prefix = attributes.back().name.prefix();
    if (prefix.empty() || unambiguous_) return;
    if (first_prefix_.empty()) first_prefix_ = prefix;
    if (recorded_ == 0) {
      if (prefix.data() == first_prefix_.data()) return;
      unambiguous_ = !ambiguous();
      if (unambiguous_) return;
    }
    if (!seen_) seen_.emplace();
    for (; recorded_ < attributes.size(); ++recorded_) {
      if (!seen_->insert(attributes[recorded_].name).second) {
        throw Error::invalid("Duplicate expanded XML attribute");
      }
    }
  }

 private:
  struct Hash {
    std::size_t operator()(const Name& name) const noexcept {
      return name.binding().uri_hash() ^ std::hash<std::string_view>{}(name.local());
    }
  };
  struct Equal {
    bool operator()(const Name& a, const Name& b) const noexcept { return a.is(b.namespace_(), b.local()); }
  };

  bool unambiguous_ = false;
  std::string_view first_prefix_;
  std::size_t recorded_ = 0;
  /// Made only for the rare tag that needs it, since a finder is made for every tag.
  std::optional<std::unordered_set<Name, Hash, Equal>> seen_;
};

/// Sixteen bytes as one value, which the compiler keeps in a vector register.
using Lanes = std::int8_t __attribute__((vector_size(16)));

Lanes lanes_at(const char* at) noexcept {
  Lanes lanes;
  std::memcpy(&lanes, at, sizeof lanes);
  return lanes;
}

/// All bits set in each lane of `text` from `at` that holds `c`, else none.
Lanes where(std::string_view text, std::size_t at, char c) noexcept {
  return lanes_at(text.data() + at) == (Lanes{} + c);
}

/// About the number of nodes in `text`, seldom fewer: a node for each tag but an end tag, and a text for each
/// tag that follows a byte other than ">".
std::size_t node_estimate(std::string_view text) noexcept {
  const auto nodes_at = [&](std::size_t at) -> std::size_t {
    if (text[at] != '<') return 0;
    return (at + 1 == text.size() || text[at + 1] != '/' ? 1 : 0) + (at > 0 && text[at - 1] != '>' ? 1 : 0);
  };
  constexpr std::size_t width = sizeof(Lanes);
  std::size_t count = 1 + (text.empty() ? 0 : nodes_at(0));
  std::size_t at = 1;
  // Sixteen bytes at a time, reading the byte either side of them too. A lane gains two at most a round, so
  // it is summed before it can overflow.
  while (at + width < text.size()) {
    Lanes sums{};
    for (int round = 0; round < 63 && at + width < text.size(); ++round, at += width) {
      // Where a lane is set, adding it subtracts one.
      sums += where(text, at, '<') & (2 + where(text, at + 1, '/') + where(text, at - 1, '>'));
    }
    for (std::size_t lane = 0; lane < width; ++lane) count += static_cast<std::uint8_t>(sums[lane]);
  }
  for (; at < text.size(); ++at) count += nodes_at(at);
  return count;
}

class Parser {
 public:
  /// Requires that `text` has passed `check_value`.
  Parser(std::string_view text, Encoding encoding, std::size_t depth_limit)
      : text_(text),
        encoding_(encoding),
        depth_limit_(depth_limit),
        names_(text.size(), doc_),
        resolved_(remembered_tags(text.size())),
        resolved_mask_(resolved_.size() - 1) {
    doc_.keep(base_namespaces());
    constexpr std::string_view second_byte_order_mark = "\uFEFF";
    if (text_.starts_with(second_byte_order_mark)) text_.remove_prefix(second_byte_order_mark.size());
  }

  Document run() && {
    doc_.reserve(std::min(node_estimate(text_), max_slots));
    for (Tokenizer tokens(text_); !tokens.done();) {
      if (!open_.empty() && tokens.take_end_tag(open_.back().name)) {
        leave();
      } else {
        read(tokens.next());
      }
    }
    if (!open_.empty()) throw Error::invalid("Unclosed XML element");
    doc_.set_root();
    return std::move(doc_);
  }

 private:
  void read(const Token& token) {
    switch (token.kind) {
      case Token::Kind::start_tag: open(add_element(token)); break;
      case Token::Kind::empty_tag: add_element(token); break;
      case Token::Kind::end_tag: close(token.content); break;
      case Token::Kind::text: add_text(token.content); break;
      case Token::Kind::reference: add_reference(token.content); break;
      case Token::Kind::cdata: add_cdata(token.content); break;
      case Token::Kind::comment: doc_.add(parent_, Comment{normalize_eols(token.content)}); break;
      case Token::Kind::instruction: add_instruction(token.content); break;
      case Token::Kind::doctype: throw Error::invalid("DTD processing is disabled");
    }
  }

  /// An element that is yet to be closed.
  struct Open {
    NodeId id;
    std::string_view name;  ///< As written.
    const Bindings* scope;  ///< Its bindings, which live until the parse ends.
  };

  void open(const Open& element) {
    open_.push_back(element);
    parent_ = element.id;
  }

  void close(std::string_view name) {
    while (!name.empty() && space(name.back())) name.remove_suffix(1);
    if (open_.empty()) throw ill_formed(fmt::format("close tag `</{}>` does not match any open tag", name));
    const std::string_view expected = open_.back().name;
    if (name != expected) {
      throw ill_formed(fmt::format("expected `</{}>`, but `</{}>` was found", expected, name));
    }
    leave();
  }

  void leave() noexcept {
    open_.pop_back();
    parent_ = open_.empty() ? std::nullopt : std::optional(open_.back().id);
  }

  /// Adds the bindings of an element that is about to be added to the namespace-context total, and refuses
  /// when that passes the limit.
  void count_context(const Bindings& scope) {
    context_size_ += scope.context_size();
    check_context_size(context_size_);
  }

  /// The bindings in scope where the next node goes.
  const Bindings& outer_scope() const noexcept {
    return open_.empty() ? base_namespaces() : *open_.back().scope;
  }

  Open add_element(const Token& tag) {
    check_depth(open_.size() + 1, depth_limit_);
    if (const ScannedTag* scanned = tag.scanned) {
      if (scanned->serial != 0 && !scanned->declares) return add_remembered(*scanned);
      return add_element(scanned->name, scanned->name_hash, scanned->attributes, scanned->declares);
    }
    const auto [lexical, rest] = split_name(tag.content);
    const std::span<const RawAttribute> raw = reader_.attributes(rest);
    return add_element(lexical, name_hash(lexical), raw, std::ranges::any_of(raw, is_declaration));
  }

  Open add_element(std::string_view lexical, std::size_t hash, std::span<const RawAttribute> raw,
                   bool declares) {
    const Bindings& outer = outer_scope();
    const Bindings& scope = declares ? declare(outer, raw) : outer;
    count_context(scope);

    Name name = names_.resolve(lexical, hash, scope, NameOf::element);
    return append(std::move(name), resolve(raw, declares, scope), scope);
  }

  /// Adds an element of that name, attributes and scope under the innermost open one.
  Open append(Name name, AttributeList attributes, const Bindings& scope) {
    const std::string_view written = name.lexical();
    const NodeId id =
        doc_.add_parsed(parent_, Element{std::move(name), std::move(attributes), Bindings::borrowing(scope)});
    return {id, written, &scope};
  }

  /// `add_element` of a tag that the scanner remembers, which declares nothing. Its names, once resolved in a
  /// scope, hold for every later tag of its serial in that scope, and so do the checks that they passed.
  Open add_remembered(const ScannedTag& tag) {
    const Bindings& scope = outer_scope();
    ResolvedTag& known = resolved_[tag.serial & resolved_mask_];
    if (known.serial != tag.serial || known.scope != scope.identity()) {
      const Open added = add_element(tag.name, tag.name_hash, tag.attributes, false);
      const Element& element = doc_.element(added.id);
      known.names.clear();
      known.names.push_back(Name::borrowing(element.name));
      for (const Attribute& attribute : element.attributes) {
        known.names.push_back(Name::borrowing(attribute.name));
      }
      known.serial = tag.serial;
      known.scope = scope.identity();
      return added;
    }
    count_context(scope);
    AttributeList attributes = AttributeList::in(doc_.arena(), tag.attributes.size());
    for (std::size_t index = 0; index < tag.attributes.size(); ++index) {
      attributes.push_back({Name::borrowing(known.names[index + 1]),
                            TreeString::in(doc_.arena(), tag.attributes[index].value)});
    }
    return append(Name::borrowing(known.names.front()), std::move(attributes), scope);
  }

  /// The scope that the declarations among `raw` make of `outer`. Elements that declare the same share it.
  const Bindings& declare(const Bindings& outer, std::span<const RawAttribute> raw) {
    auto declarations = std::views::filter(raw, is_declaration);
    ScopeKey key{outer.identity(), {}};
    for (const RawAttribute& declaration : declarations) {
      key.second.append(declaration.name).append(1, '\0').append(declaration.value).append(1, '\0');
    }
    if (const auto known = scopes_.find(key); known != scopes_.end()) return known->second;

    const std::vector<Binding> bindings = to_vector(std::views::transform(declarations, declared_binding));
    const Bindings& scope = scopes_.emplace(std::move(key), outer.with(bindings)).first->second;
    doc_.keep(scope);
    return scope;
  }

  AttributeList resolve(std::span<const RawAttribute> raw, bool declares, const Bindings& scope) {
    if (raw.empty()) return {};
    AttributeList attributes = AttributeList::in(
        doc_.arena(), raw.size() - (declares ? std::ranges::count_if(raw, is_declaration) : 0));
    DuplicateFinder duplicates;
    for (const RawAttribute& attribute : raw) {
      if (declares && is_declaration(attribute)) continue;
      attributes.push_back({names_.resolve(attribute.name, attribute.hash, scope, NameOf::attribute),
                            TreeString::in(doc_.arena(), attribute.value)});
      duplicates.check_last(attributes, [&] { return shares_a_namespace_cached(scope); });
    }
    return attributes;
  }

  /// `shares_a_namespace`, asked once for each scope, which many elements share.
  bool shares_a_namespace_cached(const Bindings& scope) {
    if (scope.identity() == last_scope_.first) return last_scope_.second;
    const auto [known, added] = ambiguous_scopes_.try_emplace(scope.identity(), false);
    if (added) known->second = shares_a_namespace(scope);
    last_scope_ = *known;
    return known->second;
  }

  void add_text(std::string_view text) {
    if (text.find("]]>") != std::string_view::npos) throw Error::invalid("Literal ']]>' in XML text");
    if (!parent_) check_top_level_text(text);
    add_characters(text);
  }

  void add_cdata(std::string_view text) {
    if (!parent_) throw Error::invalid("CDATA outside the document element");
    add_characters(text);
  }

  void add_characters(std::string_view text) {
    if (text.find('\r') == std::string_view::npos) {
      doc_.append_text(parent_, text);
    } else {
      doc_.append_text(parent_, normalize_eols(text));
    }
  }

  void add_reference(std::string_view name) {
    if (!parent_) throw Error::invalid("Entity reference outside the document element");
    std::string character;
    if (!append_reference(character, name)) throw Error::invalid("DTD and custom entities are disabled");
    check_value(character);
    doc_.append_text(parent_, character);
  }

  void add_instruction(std::string_view content) {
    const auto [target, rest] = split_name(content);
    const bool at_start = content.data() == text_.data() + std::string_view("<?").size();
    if (target == "xml" && at_start) {
      doc_.set_declaration(read_declaration(rest, encoding_));
    } else if (target == "xml" && !rest.empty()) {
      throw Error::invalid("XML declaration must occur at the start");
    } else {
      const std::string separated = normalize_eols(rest);
      doc_.add(parent_, Pi(target, std::string_view(separated).substr(separated.empty() ? 0 : 1)));
    }
  }

  /// The names of a remembered tag, as resolved in one scope.
  struct ResolvedTag {
    std::size_t serial = 0;
    const void* scope = nullptr;
    std::vector<Name, blocks::Allocator<Name>> names;  ///< The element's, then its attributes'; all borrowed.
  };

  /// An outer scope and the text of the declarations made within it.
  using ScopeKey =
      std::pair<const void*, std::basic_string<char, std::char_traits<char>, blocks::Allocator<char>>>;

  std::string_view text_;
  Encoding encoding_;
  std::size_t depth_limit_;

  Document doc_;
  std::vector<Open, blocks::Allocator<Open>> open_;  ///< From the document element in.
  /// The innermost open element. It follows `open_`, and is kept apart because every node added asks for it:
  /// working it out each time makes a parse about a fifth slower.
  std::optional<NodeId> parent_;
  std::size_t context_size_ = 0;

  AttributeReader reader_;
  NameCache names_;
  std::vector<ResolvedTag, blocks::Allocator<ResolvedTag>> resolved_;
  std::size_t resolved_mask_;
  std::map<ScopeKey, Bindings> scopes_;
  /// Every scope lives until the parse ends, so no other can take its identity meanwhile.
  std::unordered_map<const void*, bool> ambiguous_scopes_;
  std::pair<const void*, bool> last_scope_{nullptr, false};
};

}  // namespace

Document parse_bytes_limited(std::string_view bytes, std::size_t byte_limit, std::size_t depth_limit) {
  if (bytes.size() > byte_limit) throw Error::invalid("XML exceeds the input byte limit");
  const Decoded decoded = decode(bytes);
  if (decoded.text().size() > byte_limit) throw Error::invalid("XML exceeds the decoded byte limit");
  return Parser(decoded.text(), decoded.encoding, depth_limit).run();
}

std::vector<Document> parse_all(std::span<const Bytes> documents) {
  return to_vector(std::views::transform(documents, [](const Bytes& bytes) { return parse(bytes.view()); }));
}

Document parse_encoded(std::string_view text, Encoding encoding, std::size_t depth_limit) {
  check_value(text);
  return Parser(text, encoding, depth_limit).run();
}

}  // namespace tavix::xml
