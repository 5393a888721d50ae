#include "schema/version.hpp"

#include <algorithm>
#include <array>

#include "platform/error.hpp"

namespace tavix::schema {
namespace {

constexpr std::array<std::string_view, version_count> names = {
    "Office2007", "Office2010", "Office2013", "Office2016", "Office2019", "Office2021", "Microsoft365",
};

}  // namespace

std::optional<Version> rank(std::string_view name) {
  if (name.empty()) return Version::office2007;
  const auto* found = std::ranges::find(names, name);
  if (found == names.end()) return std::nullopt;
  return static_cast<Version>(found - names.begin());
}

Version check_target(std::string_view target) {
  const std::optional<Version> version = rank(target);
  if (target.empty() || !version) throw Error::invalid("unknown validation target");
  return *version;
}

std::string_view name_of(Version version) { return names[static_cast<std::size_t>(version)]; }

}  // namespace tavix::schema
