#include "images/extent.hpp"

#include "platform/error.hpp"

namespace tavix::images {
namespace {

constexpr std::int64_t emus_per_inch = 914'400;
/// The largest side that `wp:extent` can give a drawing.
constexpr std::int64_t largest_side = 27'273'042'316'900;

std::int64_t positive(std::int64_t emus) {
  if (emus < 1) throw Error::invalid("Image extents must be positive EMUs");
  return emus;
}

std::int64_t within_largest(std::int64_t emus) {
  if (emus > largest_side) throw Error::invalid("Image extents exceed the largest drawing size");
  return emus;
}

/// Rounded to the nearest.
std::int64_t emus_of(Axis axis) {
  return (axis.pixels * emus_per_inch + axis.dots_per_inch / 2) / axis.dots_per_inch;
}

/// The length of the `other` axis when `axis` is shown at `length`, which must itself be drawable.
std::int64_t in_proportion(Axis other, Axis axis, std::int64_t length) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(emus_of(other), within_largest(positive(length)), &product)) {
    throw Error::invalid("Image extents are too large to scale");
  }
  return product / positive(emus_of(axis));
}

/// Both sides, once each is known to be at least one EMU and no longer than a drawing can be.
Extent drawable(Extent extent) {
  extent = {positive(extent.width), positive(extent.height)};
  return {within_largest(extent.width), within_largest(extent.height)};
}

Extent complete(const ImageInfo& image, std::optional<std::int64_t> width,
                std::optional<std::int64_t> height) {
  if (width) return {*width, in_proportion(image.y, image.x, *width)};
  if (height) return {in_proportion(image.x, image.y, *height), *height};
  return {emus_of(image.x), emus_of(image.y)};
}

}  // namespace

Extent extent_of(const std::optional<ImageInfo>& image, std::optional<std::int64_t> width,
                 std::optional<std::int64_t> height) {
  if (width && height) return drawable({*width, *height});
  if (!image || image->x.pixels == 0 || image->y.pixels == 0) {
    throw Error::invalid("Image extents are required when the format is not recognised");
  }
  return drawable(complete(*image, width, height));
}

}  // namespace tavix::images
