#include "images/add_image.hpp"

#include <fmt/core.h>

#include <array>
#include <string>
#include <utility>

#include "images/drawing.hpp"
#include "images/drawing_ids.hpp"
#include "package/part_names.hpp"

namespace tavix::images {
namespace {

std::string_view extension_of(std::string_view content_type) {
  constexpr auto extensions = std::to_array<std::pair<std::string_view, std::string_view>>({
      {"image/png", ".png"},
      {"image/jpeg", ".jpeg"},
      {"image/gif", ".gif"},
      {"image/bmp", ".bmp"},
      {"image/tiff", ".tiff"},
      {"image/svg+xml", ".svg"},
  });
  for (const auto& [type, extension] : extensions) {
    if (type == content_type) return extension;
  }
  return ".bin";
}

/// Adds the media part, and returns the id of the relationship to it.
std::string store(PackageData& data, std::string_view source, std::string_view content_type,
                  const Bytes& image) {
  const std::string stem = fmt::format("{}/media/image", package::folder_of(data.main()));
  const std::string uri = data.free_name(stem, extension_of(content_type));
  data.add_part(uri, content_type, image);
  return data.add_relationship(source, package::image_type, uri, TargetMode::internal);
}

}  // namespace

Xml add_image(const Part& part, const Bytes& image, std::optional<std::string_view> content_type,
              std::optional<std::int64_t> width, std::optional<std::int64_t> height,
              std::string_view description) {
  return part.check([&](PackageData& data) {
    const std::optional<ImageInfo> info = sniff(image.view());
    if (!info && !content_type) {
      throw Error::invalid("Unrecognised image format; supply content_type, width and height");
    }
    const Extent extent = extent_of(info, width, height);
    Document drawing = inline_drawing(take_drawing_id(data), extent, description);
    embed(drawing, store(data, part.uri(), content_type ? *content_type : info->content_type, image));
    return Xml::from_document(std::move(drawing));
  });
}

}  // namespace tavix::images
