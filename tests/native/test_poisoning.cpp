// An internal error under an exclusive lock ends the use of that tree or package; a refusal never does, nor
// exhausted memory, which undoes what it interrupted in a tree and spares a package that it did not change.

#include <string>
#include <string_view>

#include "checks.hpp"
#include "package/package.hpp"
#include "package_schema/declared.hpp"

namespace tavix::test {
namespace {

constexpr std::string_view bug = "internal: bug";
constexpr std::string_view tree_refuses = "refused: XML state lock was poisoned";
constexpr std::string_view tree_fails = "internal: XML state lock was poisoned";
constexpr std::string_view package_refuses = "refused: Package state lock was poisoned";

constexpr auto refuse = [](auto&...) { throw Error::invalid("no"); };
constexpr auto fail = [](auto&...) { internal_error("bug"); };
constexpr auto exhaust = [](auto&...) { throw std::bad_alloc(); };
constexpr auto rest = [](auto&...) {};

void test_tree() {
  const Xml tree(Bytes("<a/>"));
  check_equal(outcome([&] { tree.edit(refuse); }), "refused: no");
  check_equal(outcome([&] { fail(*tree.read()); }), bug);
  check_equal(outcome([&] { tree.edit(rest); }), "done");

  check_equal(outcome([&] { Xml(tree).edit(fail); }), bug);
  check_equal(outcome([&] { tree.read(); }), tree_refuses);
  check_equal(outcome([&] { tree.to_bytes(); }), tree_refuses);
  check_equal(outcome([&] { tree.edit(rest); }), tree_refuses);
  check_equal(outcome([&] { tree.revision(); }), tree_fails);
  check_equal(outcome([&] { tree.invalidate(); }), tree_fails);
  check_equal(outcome([&] { tree.set_read_only(true); }), tree_fails);
}

void test_package() {
  const Package package = Package::new_();
  const Part part = package.part(package.main_part());
  check_equal(outcome([&] { package.lock(refuse); }), "refused: no");
  check_equal(outcome([&] { package.to_bytes(); }), "done");

  check_equal(outcome([&] { Package(package).lock(fail); }), bug);
  check_equal(outcome([&] { package.to_bytes(); }), package_refuses);
  check_equal(outcome([&] { part.read_bytes(); }), package_refuses);
  check_equal(outcome([&] { package_schema::add_declared_part(package, "FootnotesPart"); }), package_refuses);
  check_equal(outcome([&] { package_schema::add_declared_part(package, "Nope"); }),
              "refused: Unknown declared part Nope");
}

void test_two_packages() {
  const Package first = Package::new_();
  const Package second = Package::new_();
  check_equal(outcome([&] { Package::lock_both(first, second, fail); }), bug);
  check_equal(outcome([&] { first.lock(rest); }), package_refuses);
  check_equal(outcome([&] { second.lock(rest); }), package_refuses);

  const Package bystander = Package::new_();
  check_equal(outcome([&] { Package::lock_both(bystander, first, rest); }), package_refuses);
  check_equal(outcome([&] { bystander.lock(rest); }), "done");
}

void test_exhausted_memory_undoes_a_tree_and_spares_a_package_that_it_did_not_change() {
  const Xml tree(Bytes("<a><b/></a>"));
  check_equal(outcome([&] { tree.edit(exhaust); }), "out of memory");
  check_equal(outcome([&] { tree.to_bytes(); }), "done");
  const auto change_and_exhaust = [](Document& doc) {
    doc.remove(doc.children(doc.root()).front());
    doc.set_attribute(doc.root(), "", "c", "d");
    doc.add(doc.root(), xml::Text::checked("e"));
    exhaust();
  };
  check_equal(outcome([&] { tree.edit(change_and_exhaust); }), "out of memory");
  check_equal(tree.to_bytes().view(), "<a><b/></a>");
  check_equal(std::to_string(tree.revision()), "0");

  const Package package = Package::new_();
  check_equal(outcome([&] { package.lock(exhaust); }), "out of memory");
  check_equal(outcome([&] { package.to_bytes(); }), "done");
  const auto add_and_exhaust = [](PackageData& data) {
    data.add_part("/word/extra.xml", "application/xml", Bytes("<x/>"));
    exhaust();
  };
  check_equal(outcome([&] { package.lock(add_and_exhaust); }), "out of memory");
  check_equal(outcome([&] { package.to_bytes(); }), package_refuses);
}

void test_a_half_changed_tree_is_never_saved_but_spares_its_package() {
  const Package package = Package::new_();
  const Part part = package.add_part("/word/extra.xml", "application/xml", Bytes("<x><y/></x>"));
  const auto change_and_fail = [](Document& doc) {
    doc.remove(doc.children(doc.root()).front());
    fail();
  };
  check_equal(outcome([&] { part.xml().edit(change_and_fail); }), bug);
  check_equal(outcome([&] { part.read_bytes(); }), tree_refuses);
  check_equal(outcome([&] { package.to_bytes(); }), tree_refuses);
  check_equal(outcome([&] { package.part(package.main_part()).read_bytes(); }), "done");

  // Removing the part lets go of its tree, and the package can be saved again.
  const auto remove = [](PackageData& data) { data.remove_part("/word/extra.xml"); };
  check_equal(outcome([&] { package.lock(remove); }), "done");
  check_equal(outcome([&] { package.to_bytes(); }), "done");
}

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::test_tree();
  tavix::test::test_package();
  tavix::test::test_two_packages();
  tavix::test::test_exhausted_memory_undoes_a_tree_and_spares_a_package_that_it_did_not_change();
  tavix::test::test_a_half_changed_tree_is_never_saved_but_spares_its_package();
}
