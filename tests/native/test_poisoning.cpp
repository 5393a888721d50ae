// An internal error under an exclusive lock ends the use of that tree or package; a refusal never does.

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

void test_a_half_changed_tree_is_never_saved() {
  const Package package = Package::new_();
  const Part part = package.part(package.main_part());
  const auto change_and_fail = [](Document& doc) {
    doc.remove(doc.children(doc.root()).front());
    fail();
  };
  check_equal(outcome([&] { part.xml().edit(change_and_fail); }), bug);
  check_equal(outcome([&] { part.read_bytes(); }), tree_refuses);
  check_equal(outcome([&] { package.to_bytes(); }), tree_fails);
}

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::test_tree();
  tavix::test::test_package();
  tavix::test::test_two_packages();
  tavix::test::test_a_half_changed_tree_is_never_saved();
}
