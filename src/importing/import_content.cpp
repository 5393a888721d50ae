#include "importing/import_content.hpp"

#include <initializer_list>
#include <string>

#include "images/drawing_ids.hpp"
#include "importing/scan.hpp"
#include "package_schema/declared.hpp"
#include "schema/order.hpp"

namespace tavix::importing {
namespace {

/// Puts the staged definitions that are named `name` at their schema position under the root of `doc`.
void insert_definitions(Document& doc, const Document& staged, std::string_view name) {
  const std::vector<NodeId> named = to_vector(
      staged.sequence() | std::views::filter([&](NodeId id) { return staged.is(id, ns::w, name); }));
  doc.import_all_at(staged, named, doc.root(), schema::insertion_position(doc, doc.root(), ns::w, name));
}

/// The state of one import. It needs the locks of both packages for as long as it lives.
class Import {
 public:
  Import(PackageData& source, PackageData& destination, std::string_view content_part)
      : destination_(destination),
        identifiers_(destination),
        definitions_(source, staging_, identifiers_),
        links_(source, destination) {
    parts_[Kind::content] = content_part;
  }

  Import(const Import&) = delete;
  Import& operator=(const Import&) = delete;

  void stage(const Block& block, std::string_view source_part) {
    const Staged copy = staging_.copy(*block.xml.read(), block.id, source_part, Kind::content);
    scanner_.scan(copy);
  }

  std::vector<NodeId> finish(const Xml& tree, const Placement& placement) {
    const Document& blocks = staging_.copies(Kind::content);
    bookmarks_.resolve();
    tree.read()->check_import(blocks, blocks.sequence(), placement.parent, 0);

    prepare_part(Kind::styles);
    prepare_part(Kind::numbering);
    links_.write(parts_);
    write_definitions(Kind::styles, {"style"});
    write_definitions(Kind::numbering, {"abstractNum", "num"});

    // The position is worked out again because the package's lock does not keep others from editing the tree.
    std::vector<NodeId> copies = tree.edit([&](Document& doc) {
      return doc.import_all_at(blocks, blocks.sequence(), placement.parent, placement.position_in(doc));
    });
    if (const auto last = identifiers_.drawings.last()) images::skip_drawing_ids_through(destination_, *last);
    return copies;
  }

 private:
  bool needs(Kind kind) const { return !staging_.copies(kind).sequence().empty(); }

  void prepare_part(Kind kind) {
    if (needs(kind)) parts_[kind] = package_schema::ensure_declared_uri(destination_, part_type_of(kind));
  }

  void write_definitions(Kind kind, std::initializer_list<std::string_view> names) {
    if (!needs(kind)) return;
    destination_.load_xml(parts_[kind]).edit([&](Document& doc) {
      for (const std::string_view name : names) insert_definitions(doc, staging_.copies(kind), name);
    });
  }

  PackageData& destination_;
  PerKind<std::string> parts_;  ///< The names of the receiving parts.
  Staging staging_;
  Identifiers identifiers_;
  Definitions definitions_;
  Bookmarks bookmarks_{identifiers_};
  Links links_;
  Scanner scanner_{identifiers_, definitions_, bookmarks_, links_};
};

}  // namespace

std::vector<NodeId> import_content(const Package& source, const std::vector<Block>& blocks,
                                   const Package& destination, const Xml& parent, NodeId parent_id,
                                   std::optional<std::size_t> index) {
  if (source.same_state(destination)) throw Error::invalid("Use copy_to for copies within one document");
  if (blocks.empty()) return {};

  return Package::lock_both(source, destination, [&](PackageData& from, PackageData& to) {
    const std::string_view content_part = part_of(to, parent);
    const std::vector<std::string_view> source_parts = check_selection(from, blocks);
    const Placement placement{parent_id, index, blocks.back().xml.read()->is(blocks.back().id, ns::w, "p")};
    placement.position_in(*parent.read());

    Import run(from, to, content_part);
    for (std::size_t i = 0; i < blocks.size(); ++i) run.stage(blocks[i], source_parts[i]);
    return run.finish(parent, placement);
  });
}

}  // namespace tavix::importing
