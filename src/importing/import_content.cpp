#include "importing/import_content.hpp"

#include <array>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <string>

#include "images/drawing_ids.hpp"
#include "importing/scan.hpp"
#include "package_schema/declared.hpp"
#include "platform/containers.hpp"
#include "schema/order.hpp"

namespace tavix::importing {
namespace {

/// Runs `insert(Document&, const Document& staged)` in one transaction, which counts as one for each copy.
template <class Insert>
std::vector<NodeId> receive(const Xml& tree, const Document& staged, Insert insert) {
  return tree.transact([&](xml::Transaction& transaction) {
    std::vector<NodeId> copies = insert(transaction.document(), staged);
    transaction.count_as(copies.size());
    return copies;
  });
}

std::vector<NodeId> insert_styles(Document& doc, const Document& staged) {
  constexpr std::array<std::string_view, 1> styles = {"style"};
  return schema::insert_runs_in_order(
      doc, doc.root(), ns::w, styles, [&](std::span<const std::size_t> indexes) {
        return std::vector<std::vector<NodeId>>{
            doc.import_all_at(staged, staged.sequence(), doc.root(), indexes[0])};
      })[0];
}

/// Both kinds of definition come in together, so that their node ids follow the order of staging.
std::vector<NodeId> insert_numbering(Document& doc, const Document& staged) {
  constexpr std::array<std::string_view, 2> kinds = {"abstractNum", "num"};
  std::vector<NodeId> copies;
  schema::insert_runs_in_order(doc, doc.root(), ns::w, kinds, [&](std::span<const std::size_t> indexes) {
    copies = doc.import_all_at(staged, staged.sequence(), doc.root(), indexes[1]);
    const auto is_abstract = [&](NodeId id) { return doc.is(id, ns::w, "abstractNum"); };
    std::vector<NodeId> abstract_nums = to_vector(copies | std::views::filter(is_abstract));
    doc.move_nodes(abstract_nums, doc.root(), indexes[0]);
    std::vector<NodeId> nums = to_vector(copies | std::views::filter(std::not_fn(is_abstract)));
    return std::vector<std::vector<NodeId>>{std::move(abstract_nums), std::move(nums)};
  });
  return copies;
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
    links_.check_writable();
    tree.read()->check_import(blocks, blocks.sequence(), placement.parent, 0);
    check_room(Kind::styles);
    check_room(Kind::numbering);

    prepare_part(Kind::styles);
    prepare_part(Kind::numbering);
    links_.write(parts_);
    write_definitions(Kind::styles, insert_styles);
    write_definitions(Kind::numbering, insert_numbering);

    // The position is worked out again because the package's lock does not keep others from editing the tree.
    std::vector<NodeId> copies = receive(tree, blocks, [&](Document& doc, const Document& staged) {
      return doc.import_all_at(staged, staged.sequence(), placement.parent, placement.position_in(doc));
    });
    if (const auto last = identifiers_.drawings.last()) images::skip_drawing_ids_through(destination_, *last);
    return copies;
  }

 private:
  bool needs(Kind kind) const { return !staging_.copies(kind).sequence().empty(); }

  /// Refuses unless the definitions of that kind fit into the part that has them, so that nothing is written
  /// before all the trees are known to take what they are given. A part yet to be made takes them.
  void check_room(Kind kind) {
    if (!needs(kind)) return;
    const std::optional<std::string> uri = package_schema::declared_uri(destination_, part_type_of(kind));
    if (!uri) return;
    const Document& staged = staging_.copies(kind);
    const xml::XmlRead doc = destination_.load_xml(*uri).read();
    doc->check_import(staged, staged.sequence(), doc->root(), 0);
  }

  void prepare_part(Kind kind) {
    if (needs(kind)) parts_[kind] = package_schema::ensure_declared_uri(destination_, part_type_of(kind));
  }

  template <class Insert>
  void write_definitions(Kind kind, Insert insert) {
    if (needs(kind)) receive(destination_.load_xml(parts_[kind]), staging_.copies(kind), insert);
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
