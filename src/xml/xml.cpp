#include "xml/xml.hpp"

#include "platform/blocks.hpp"
#include "xml/parser.hpp"

namespace tavix::xml {
namespace {

constexpr std::string_view poisoned_message = "XML state lock was poisoned";

void check_usable(const XmlState& state) {
  if (state.poison.is_set()) throw Error(Error::Kind::Invalid, std::string(poisoned_message));
  if (!state.live) throw_stale();
}

/// For the operations that have no refusal to give.
void expect_unpoisoned(const XmlState& state) { expect(!state.poison.is_set(), poisoned_message); }

}  // namespace

XmlRead::XmlRead(std::shared_ptr<XmlState> state) : state_(std::move(state)), lock_(state_->mutex) {
  check_usable(*state_);
}

Transaction::Transaction(XmlState& state)
    : state_(state), lock_(state.mutex), counter_(state.document.revision()) {
  check_usable(state_);
  if (state_.read_only) throw Error::invalid("Signed packages are read-only");
  state_.document.checkpoint();
}

Transaction::~Transaction() {
  state_.document.commit();
  if (!changed()) return;
  state_.cache = std::move(new_cache_);
  state_.revision += count_;
  if (state_.watcher) state_.watcher->fetch_add(1, std::memory_order_release);
}

// The state, over a KiB, comes from blocks: a parse must not make the shared heap consolidate what other code
// left there.
Xml::Xml(Document document, std::optional<Bytes> cache)
    : state_(std::allocate_shared<XmlState>(blocks::Allocator<XmlState>())) {
  state_->document = std::move(document);
  state_->cache = std::move(cache);
}

Xml::Xml(const Bytes& data) : Xml(parse(data.view()), data) {}

Xml Xml::from_document(Document document) { return Xml(std::move(document), std::nullopt); }

std::uint64_t Xml::revision() const {
  const std::shared_lock lock(state_->mutex);
  expect_unpoisoned(*state_);
  return state_->revision;
}

bool Xml::is_poisoned() const {
  const std::shared_lock lock(state_->mutex);
  return state_->poison.is_set();
}

Bytes Xml::to_bytes() const {
  const std::scoped_lock lock(state_->mutex);
  check_usable(*state_);
  if (!state_->cache) {
    const auto unchanged = [] { return false; };
    state_->cache = state_->poison.watch([&] { return Bytes(state_->document.serialize()); }, unchanged);
  }
  return *state_->cache;
}

void Xml::replace(const Bytes& data) const {
  const Document parsed = parse(data.view());
  transact([&](Transaction& transaction) {
    transaction.document().replace_content(parsed);
    transaction.new_cache_ = data;
  });
}

void Xml::invalidate() const {
  const std::scoped_lock lock(state_->mutex);
  expect_unpoisoned(*state_);
  state_->live = false;
  state_->document = Document();
  state_->cache.reset();
  ++state_->revision;
  if (state_->watcher) state_->watcher->fetch_add(1, std::memory_order_release);
}

void Xml::set_read_only(bool read_only) const {
  const std::scoped_lock lock(state_->mutex);
  expect_unpoisoned(*state_);
  state_->read_only = read_only;
}

void Xml::watch(EditCounter counter) const {
  const std::scoped_lock lock(state_->mutex);
  state_->watcher = std::move(counter);
}

std::optional<std::string> Xml::attribute(NodeId id, std::string_view uri, std::string_view local) const {
  return std::optional<std::string>(read()->attribute(id, uri, local));
}

NodeId Xml::copy_to(NodeId id, const Xml& destination, NodeId parent, std::size_t index) const {
  if (same_state(destination)) return edit([&](Document& doc) { return doc.copy(id, parent, index); });
  const Document detached = read()->subtree(id);
  return destination.edit([&](Document& doc) { return doc.import_at(detached, parent, index); });
}

void Xml::move_to(NodeId id, const Xml& destination, NodeId parent, std::size_t index) const {
  if (!same_state(destination)) throw Error::invalid("Cross-part movement is not supported");
  edit([&](Document& doc) { doc.move_node(id, parent, index); });
}

}  // namespace tavix::xml
