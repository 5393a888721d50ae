// A mutated document, driven through a few steps that each use one feature and check its laws.
//
// An input is one XML document, so that it can be mutated as a tree and read by a person:
//
//   <package steps="17 4711"><part name="word/document.xml"><w:document>...</w:document></part>...</package>
//
// Each number seeds all the choices of one step. With TAVIX_FUZZ_TRACE set, the steps are printed as they
// run.

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "laws.hpp"
#include "libfuzzer.hpp"
#include "mutation.hpp"
#include "package/part_names.hpp"
#include "platform/integers.hpp"
#include "platform/unicode.hpp"
#include "platform/zip_writer.hpp"
#include "trial.hpp"
#include "xml/parser.hpp"

namespace tavix::fuzz {
namespace {

constexpr std::size_t max_steps = 8;

std::vector<std::uint32_t> step_seeds(const Document& input) {
  std::vector<std::uint32_t> seeds;
  for (const std::string_view token :
       unicode::tokens(input.attribute(input.root(), ns::none, "steps").value_or(""))) {
    if (seeds.size() < max_steps) seeds.push_back(parse_integer<std::uint32_t>(token).value_or(0));
  }
  return seeds;
}

/// A part holds its document element, or else its bytes as text.
std::string archive_of(const Document& input) {
  zip::Writer writer;
  for (const NodeId part : input.element_children(input.root())) {
    auto roots = input.element_children(part);
    writer.add(input.attribute(part, ns::none, "name").value_or(""),
               roots.empty() ? input.text(part) : input.serialize_subtree(roots.front()),
               {.method = zip::Method::stored});
  }
  return std::move(writer).finish();
}

std::string both_views(const text::Story& story) {
  return shown(story, text::View::current) + '\f' + shown(story, text::View::original);
}

void run_step(Trial trial) {
  const Step step = trial.choices.pick(trial.choices.one_in(2) ? feature_steps() : editing_steps());
  const text::Story story = main_story(trial.package);
  const std::string before = both_views(story);
  trace(fmt::format("Step \"{}\" on", step.name), trial.package);
  try {
    step.run(trial);
  } catch (const Error& refusal) {
    trace(fmt::format("Refused with \"{}\", leaving", refusal.message()), trial.package);
    require_same_text(both_views(story), before, "a refusal changes no text");
  }
}

void require_saved_whole(const Package& package) {
  require_same_package(package, must_succeed("an edited package saves", [&] { return package.to_bytes(); }));
  for (const std::string& name : package.lock(std::mem_fn(&PackageData::part_names))) {
    if (package::is_metadata(name)) continue;
    if (const auto tree = unless_refused([&] { return package.xml(name); }); tree && tree->revision() > 0) {
      const Bytes bytes = tree->to_bytes();
      require_same_tree(*tree->read(), bytes.view());
    }
  }
}

void run_trials(const Document& input) {
  const std::string archive = archive_of(input);
  const Package original = Package::from_bytes(archive);
  const Package package = Package::from_bytes(archive);
  for (const std::uint32_t seed : step_seeds(input)) run_step({original, package, Choices(seed)});
  require_saved_whole(package);
  expect(original.to_bytes().view() == archive, "a package that is only read does not change");
}

void mutate_steps(Document& input, Choices& choices) {
  std::vector<std::uint32_t> seeds = step_seeds(input);
  if (!seeds.empty() && !choices.one_in(3)) seeds.erase(seeds.begin() + choices.up_to(seeds.size() - 1));
  if (!choices.one_in(3)) seeds.insert(seeds.begin() + choices.up_to(seeds.size()), choices.any());
  input.set_attribute(input.root(), ns::none, "steps", fmt::format("{}", fmt::join(seeds, " ")));
}

/// The document element of a part; mostly of the main one.
NodeId some_scope(const Document& input, Choices& choices) {
  std::vector<NodeId> roots;
  for (const NodeId part : input.element_children(input.root())) {
    for (const NodeId root : input.element_children(part)) roots.push_back(root);
  }
  if (!choices.one_in(3)) {
    std::erase_if(roots, [&](NodeId root) { return !input.is(root, ns::w, "document"); });
  }
  return choices.pick(roots);
}

void mutate_value(Document& input, Choices& choices) {
  const NodeId owner = choices.pick(elements_in(input, some_scope(input, choices)));
  const auto [name, value] = choices.pick(input.element(owner).attributes);
  input.set_attribute(owner, name.namespace_(), name.local(), unicode::repaired(mutated(value.str())));
}

void mutate_input(Document& input, Choices& choices) {
  switch (choices.up_to(15)) {
    case 0: return input.remove(choices.pick(input.children(input.root())));
    case 1: return mutate_value(input, choices);
    default:
      return choices.one_in(3) ? mutate_steps(input, choices)
                               : mutate(input, some_scope(input, choices), choices);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const bool opened = attempt([&] { run_trials(xml::parse(view_of(data, size))); });
  return opened ? 0 : -1;  // Keeps an input that is no document out of the corpus.
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  Choices choices(seed);
  const auto result = unless_refused([&] {
    Document input = xml::parse(view_of(data, size));
    mutate_input(input, choices);
    return input.serialize();
  });
  return hand_back(result.value_or(""), data, max_size);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* data, std::size_t size,
                                                 const std::uint8_t* other, std::size_t other_size,
                                                 std::uint8_t* out, std::size_t max_size, unsigned seed) {
  Choices choices(seed);
  const auto result = unless_refused([&] {
    Document input = xml::parse(view_of(data, size));
    const Document donor = xml::parse(view_of(other, other_size));
    graft(input, input.root(), donor, some_scope(donor, choices), choices);
    return input.serialize();
  });
  return hand_back(result.value_or(""), out, max_size);
}

}  // namespace tavix::fuzz
