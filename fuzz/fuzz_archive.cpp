// Any bytes as a package. What opens is validated, changed and saved, and what is saved opens again.

#include <functional>
#include <string>
#include <vector>

#include "choices.hpp"
#include "images/add_image.hpp"
#include "laws.hpp"
#include "libfuzzer.hpp"
#include "package_schema/custom_xml.hpp"
#include "package_schema/declared.hpp"
#include "package_schema/stories.hpp"
#include "package_schema/validate.hpp"
#include "platform/zip_reader.hpp"
#include "platform/zip_writer.hpp"

namespace tavix::fuzz {
namespace {

void change_parts(PackageData& data, Choices& choices) {
  const std::string part = choices.pick(data.part_names());
  switch (choices.up_to(6)) {
    case 0: return data.remove_part(part);
    case 1: return data.replace_part(part, Bytes("<replaced/>"));
    case 2: return data.set_content_type(part, "text/plain");
    case 3: return data.add_part(part + choices.pick({"1", "/a", ".rels"}), "text/plain", Bytes("new"));
    case 4: return data.remove_relationship(part, std::string(choices.pick(data.relationships(part)).id));
    case 5:
      data.add_relationship(part, "urn:type", choices.pick(data.part_names()), TargetMode::internal);
      return;
    default: data.load_xml(part).edit([](Document& doc) { doc.append_text(doc.root(), "more"); });
  }
}

void change(const Package& package, Choices& choices) {
  switch (choices.up_to(5)) {
    case 0:
      package_schema::declared_part(package, choices.pick({"FootnotesPart", "StyleDefinitionsPart"}), true);
      return;
    case 1:
      package_schema::set_custom_xml(package, "{11111111-2222-3333-4444-555555555555}", Bytes("<a/>"),
                                     "urn:a");
      return;
    case 2: {
      const Part image = package.part(choices.pick(package.lock(std::mem_fn(&PackageData::part_names))));
      images::add_image(package.part(package.main_part()), image.read_bytes(), {}, {}, {}, "");
      return;
    }
    default: package.lock([&](PackageData& data) { change_parts(data, choices); });
  }
}

void check_package(const Package& package, std::string_view input) {
  Choices choices(static_cast<std::uint32_t>(input.size()));
  attempt([&] { package_schema::validate_package(package, "Microsoft365"); });
  attempt([&] { package_schema::package_stories(package); });
  const Bytes unchanged = must_succeed("an unchanged package saves", [&] { return package.to_bytes(); });
  expect(unchanged.view() == input, "an unchanged package saves as it was opened");

  for (int count = 0; count < 4; ++count) attempt([&] { change(package, choices); });
  // Saving refuses an entry that turns out to be damaged.
  if (const auto saved = unless_refused([&] { return package.to_bytes(); })) {
    require_same_package(package, *saved);
  }
}

/// The archive with one entry dropped, or changed in name or content, under checksums and offsets that hold.
std::string with_entry_mutated(std::string_view archive, Choices& choices) {
  const zip::Reader reader(Bytes::copy_of(archive), zip::EndRecord::find(archive));
  const std::uint64_t chosen = choices.pick(reader.entries()).header_offset;
  zip::Writer writer;
  for (const zip::Entry& entry : reader.entries()) {
    if (entry.header_offset != chosen) {
      writer.copy(entry, reader.raw_data(entry));
    } else if (choices.one_in(4)) {
      zip::Entry renamed = entry;
      renamed.name = mutated(entry.name);
      renamed.raw_name = renamed.name;
      if (choices.one_in(2)) writer.copy(entry, reader.raw_data(entry));
      writer.copy(renamed, reader.raw_data(entry));
    } else if (!choices.one_in(16)) {
      writer.add(entry.name, mutated(reader.read(entry).value_or("")), zip::Options::of(entry));
    }
  }
  return std::move(writer).finish(reader.comment());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = view_of(data, size);
  if (const auto package = unless_refused([&] { return Package::from_bytes(input); })) {
    check_package(*package, input);
  }
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned seed) {
  Choices choices(seed);
  std::string result;
  if (choices.one_in(2) && attempt([&] { result = with_entry_mutated(view_of(data, size), choices); })) {
    return hand_back(result, data, max_size);
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

}  // namespace tavix::fuzz
