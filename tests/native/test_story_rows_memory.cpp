// A story call that runs out of memory while it brings the rows of its story up to date leaves them as they
// were: the next call answers what a tree read afresh answers.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "checks.hpp"
#include "platform/containers.hpp"
#include "platform/unicode.hpp"
#include "text/story.hpp"

namespace {

/// How many more allocations succeed; none is refused while it is negative.
std::atomic<std::int64_t> allocations_left = -1;

}  // namespace

void* operator new(std::size_t size) {
  if (allocations_left.load() == 0) throw std::bad_alloc();
  if (allocations_left.load() > 0) --allocations_left;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace tavix::test {
namespace {

// The second paragraph's mark is tracked, so that reading whether the view hides it allocates.
constexpr std::string_view sample =
    "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'><w:body>"
    "<w:p><w:r><w:t>one</w:t></w:r></w:p>"
    "<w:p><w:pPr><w:rPr><w:ins w:id='1' w:author='A' w:date='2024-01-01T00:00:00Z'/></w:rPr></w:pPr>"
    "<w:r><w:t>two</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>three</w:t></w:r></w:p>"
    "</w:body></w:document>";

/// What the story calls that read the kept rows say of the body, against the text read whole.
std::string answers(const Xml& tree) {
  const NodeId body = tree.read()->children(tree.read()->root()).front();
  const text::Story story = text::Story::of(tree, body);
  const std::string text = story.text();
  const std::size_t length = unicode::length(text);
  const std::string whole = outcome([&] { story.range(0, length); });
  const std::optional<text::Range> found = story.find("three");
  return fmt::format("{}: range of it {}, found at {}", text, whole, found ? found->start : length + 1);
}

/// Edits the second paragraph in each way, then lets the next story call run out of memory after each number
/// of allocations in turn.
template <class Edit>
void check_after(Edit edit) {
  for (std::int64_t limit = 0;; ++limit) {
    const Xml tree{Bytes(std::string(sample))};
    answers(tree);
    tree.edit(edit);
    const NodeId body = tree.read()->children(tree.read()->root()).front();
    allocations_left = limit;
    const std::string ended = outcome([&] { text::Story::of(tree, body).range(0, 0); });
    allocations_left = -1;
    check_equal(answers(tree), answers(Xml(tree.to_bytes())));
    if (ended == "done") return;
    check_equal(ended, "out of memory");
  }
}

NodeId second_paragraph(const Document& doc) {
  return to_vector(doc.element_children(doc.children(doc.root()).front()))[1];
}

void test_a_paragraph_whose_text_changed() {
  check_after([](Document& doc) {
    const NodeId paragraph = second_paragraph(doc);
    const NodeId run = to_vector(doc.element_children(paragraph))[1];
    doc.set_text(doc.children(run).front(), "a much longer second");
  });
}

void test_a_paragraph_that_came() {
  check_after([](Document& doc) { doc.copy(second_paragraph(doc), doc.children(doc.root()).front(), 0); });
}

}  // namespace
}  // namespace tavix::test

int main() {
  tavix::test::test_a_paragraph_whose_text_changed();
  tavix::test::test_a_paragraph_that_came();
}
