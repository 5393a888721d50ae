// Replacing a tree's content must set its serialisation under the same hold of the lock, or an edit made in
// between is missing from what is saved. Python threads switch too coarsely to get in between.

#include <cstdint>
#include <stop_token>
#include <thread>

#include "checks.hpp"
#include "xml/xml.hpp"

namespace tavix::test {
namespace {

void an_edit_beside_replacements_is_saved() {
  const Bytes data("<a/>");
  const Xml tree(data);
  const std::jthread editor([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      tree.edit([](Document& doc) { doc.set_attribute(doc.root(), ns::none, "edited", ""); });
    }
  });
  for (int round = 0; round < 200; ++round) {
    tree.replace(data);
    const std::uint64_t revision = tree.revision();
    const Bytes saved = tree.to_bytes();
    const xml::XmlRead doc = tree.read();
    if (doc.revision() == revision) check_equal(saved.view(), doc->serialize());
  }
}

}  // namespace
}  // namespace tavix::test

int main() {
  for (int run = 0; run < 200; ++run) tavix::test::an_edit_beside_replacements_is_saved();
}
