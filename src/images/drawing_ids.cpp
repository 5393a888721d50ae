#include "images/drawing_ids.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "package_schema/stories.hpp"
#include "platform/integers.hpp"

namespace tavix::images {
namespace {

std::uint32_t largest_drawing_id(const Document& doc) {
  std::uint32_t largest = 0;
  for (const NodeId id : doc.descendants(doc.root())) {
    if (!doc.is(id, ns::wp, "docPr")) continue;
    const std::string_view value = doc.attribute(id, ns::none, "id").value_or("");
    largest = std::max(largest, parse_integer<std::uint32_t>(value).value_or(0));
  }
  return largest;
}

std::uint64_t first_free_drawing_id(PackageData& data) {
  std::uint32_t largest = 0;
  for (const std::string& uri : package_schema::story_parts(data)) {
    largest = std::max(largest, largest_drawing_id(*data.load_xml(uri).read()));
  }
  return std::uint64_t{largest} + 1;
}

}  // namespace

std::uint32_t take_drawing_id(PackageData& data) {
  const std::uint64_t id = data.next_drawing_id != 0 ? data.next_drawing_id : first_free_drawing_id(data);
  if (id > std::numeric_limits<std::uint32_t>::max()) throw Error::invalid("No drawing id is left");
  data.next_drawing_id = id + 1;
  return static_cast<std::uint32_t>(id);
}

void skip_drawing_ids_through(PackageData& data, std::int64_t last) noexcept {
  if (data.next_drawing_id != 0 && std::cmp_less_equal(data.next_drawing_id, last)) {
    data.next_drawing_id = static_cast<std::uint64_t>(last) + 1;
  }
}

std::uint64_t first_untaken_drawing_id(const PackageData& data) noexcept {
  return std::max<std::uint64_t>(1, data.next_drawing_id);
}

}  // namespace tavix::images
