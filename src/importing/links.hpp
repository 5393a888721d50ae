#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "importing/staging.hpp"
#include "package/package_data.hpp"
#include "platform/bytes.hpp"
#include "platform/containers.hpp"

namespace tavix::importing {

/// The relationships that the staged content uses, and the images that they lead to.
class Links {
 public:
  Links(const PackageData& source, PackageData& destination) noexcept
      : source_(source), destination_(destination) {}

  /// Notes that `attribute` of `holder` names a relationship. Refuses any but an image or an external link.
  void follow(const Staged& holder, const xml::Attribute& attribute);

  /// Refuses a relationship that a package can be opened with but not be given, such as one with a space in
  /// its target.
  void check_writable() const;

  /// Adds the images to the destination, and the relationships to those of its parts that are to receive
  /// their holders, all in the order first met. Gives the attributes the new ids.
  void write(const PerKind<std::string>& parts);

 private:
  struct Use {
    Staged holder;
    xml::Name attribute;
  };

  struct Link {
    std::string type;
    std::string target;
    TargetMode mode;
    Kind kind;
    std::vector<Use> uses;
  };

  struct Image {
    std::string name;
    std::string content_type;
    Bytes data;
  };

  Link link_for(const Staged& holder, std::string_view id);
  std::string carry_image(const std::string& media);
  std::string free_media_name(std::string_view media);

  const PackageData& source_;
  PackageData& destination_;

  std::vector<Link> links_;
  /// Positions in `links_`. Each receiving part needs a relationship of its own.
  std::map<std::tuple<std::string, Kind, std::string_view>, std::size_t> link_positions_;

  std::vector<Image> images_;
  StringMap<std::string> image_names_;    ///< In the destination, by those in the source.
  StringMap<std::size_t> media_numbers_;  ///< Where `free_media_name` left off, by lower-case file name.
  StringSet claimed_names_;               ///< Those of `images_`, in lower case.
};

}  // namespace tavix::importing
