#include "package/part_names.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/ascii.hpp"
#include "platform/error.hpp"
#include "platform/integers.hpp"

namespace tavix::package {
namespace {

constexpr std::string_view root_rels_uri = "/_rels/.rels";
constexpr std::string_view rels_folder = "/_rels";
constexpr std::string_view rels_extension = ".rels";
constexpr std::string_view signature_folder = "/_xmlsignatures/";

constexpr ascii::ByteSet plain_marks("-._~!$&'()*+,;=@");
constexpr ascii::ByteSet never_escaped_marks("-._~/\\\x7F");

bool ends_ignoring_case(std::string_view text, std::string_view end) noexcept {
  return text.size() >= end.size() && ascii::equal_ignoring_case(text.substr(text.size() - end.size()), end);
}

/// Removes the first segment from a path that starts with "/", and returns it without that.
std::string_view take_segment(std::string_view& path) noexcept {
  const std::size_t end = std::min(path.find('/', 1), path.size());
  const std::string_view segment = path.substr(1, end - 1);
  path.remove_prefix(end);
  return segment;
}

/// An escape may neither hide a separator or a control character, nor give a name a second spelling.
void check_escape(std::string_view digits, std::string_view uri) {
  const auto value = digits.size() == 2 ? parse_integer<std::uint8_t>(digits, 16) : std::nullopt;
  if (!value) throw Error::invalid("Invalid percent escape in OPC part URI: {}", uri);
  const auto decoded = static_cast<char>(*value);
  if (*value < 0x20 || ascii::is_alphanumeric(decoded) || never_escaped_marks.contains(decoded)) {
    throw Error::invalid("Unsafe/equivalent percent escape in OPC part URI: {}", uri);
  }
}

void check_segment(std::string_view segment, std::string_view uri) {
  if (segment.empty() || segment.ends_with('.')) throw Error::invalid("Unsafe OPC part URI: {}", uri);
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%') {
      check_escape(segment.substr(i + 1, 2), uri);
      i += 2;
    } else if (!ascii::is_alphanumeric(segment[i]) && !plain_marks.contains(segment[i])) {
      throw Error::invalid("Unsafe character in OPC part URI: {}", uri);
    }
  }
}

/// Whether a reference is a path alone, with no scheme, authority or query.
bool is_plain_path(std::string_view reference) noexcept {
  const bool has_scheme = reference.find(':') < reference.find('/');
  return !has_scheme && !reference.starts_with("//") &&
         reference.find_first_of("?\\") == std::string_view::npos;
}

std::string without_dot_segments(std::string_view path) {
  std::string result;
  while (!path.empty()) {
    const std::string_view segment = take_segment(path);
    if (segment == "..") {
      if (result.empty()) throw Error::invalid("Relationship target escapes the package root");
      result.resize(result.rfind('/'));
    } else if (segment != ".") {
      result.append("/").append(segment);
    }
  }
  return result.empty() ? std::string(package_root) : result;
}

}  // namespace

void part_uri(std::string_view uri) {
  if (uri == content_types_uri) return;
  if (!uri.starts_with('/') || uri.ends_with('/')) throw Error::invalid("Invalid OPC part URI: {}", uri);
  for (std::string_view rest = uri; !rest.empty();) check_segment(take_segment(rest), uri);
}

std::string rels_uri(std::string_view source) {
  if (source == package_root) return std::string(root_rels_uri);
  part_uri(source);
  const std::string_view folder = folder_of(source);
  return std::string(folder).append(rels_folder).append(source.substr(folder.size())).append(rels_extension);
}

std::optional<std::string> rels_source(std::string_view name) {
  const std::string_view folder = folder_of(name);
  const std::string_view file = name.substr(folder.size());
  if (!ends_ignoring_case(folder, rels_folder) || !ends_ignoring_case(file, rels_extension)) {
    return std::nullopt;
  }
  return std::string(folder_of(folder)).append(file.substr(0, file.size() - rels_extension.size()));
}

bool is_metadata(std::string_view name) { return name == content_types_uri || rels_source(name).has_value(); }

bool is_signature_part(std::string_view name) {
  return ascii::equal_ignoring_case(name.substr(0, signature_folder.size()), signature_folder);
}

std::string resolve_target(std::string_view source, std::string_view target) {
  const std::string_view reference = target.substr(0, target.find('#'));
  if (!is_plain_path(reference)) throw Error::invalid("Unsafe internal relationship target: {}", target);
  std::string name = reference.starts_with('/')
                         ? without_dot_segments(reference)
                         : without_dot_segments(std::string(folder_of(source)).append("/").append(reference));
  part_uri(name);
  if (is_metadata(name)) throw Error::invalid("Internal relationships cannot target package metadata");
  return name;
}

}  // namespace tavix::package
