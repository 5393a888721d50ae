#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "package/metadata.hpp"
#include "platform/containers.hpp"

namespace tavix::package {

inline constexpr std::string_view main_content_type =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
inline constexpr std::string_view relationships_content_type =
    "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr std::string_view core_properties_content_type =
    "application/vnd.openxmlformats-package.core-properties+xml";
inline constexpr std::string_view extended_properties_content_type =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";

constexpr bool is_signature_content_type(std::string_view type) noexcept {
  return type.find("digital-signature") != std::string_view::npos;
}

/// The content-types part, indexed. Names and extensions are matched without regard to ASCII case.
class ContentTypes {
 public:
  /// Refuses a malformed document.
  explicit ContentTypes(Metadata::Source source);

  const Metadata& metadata() const noexcept { return metadata_; }

  /// The type that the part's own Override gives, or else the Default of its extension.
  std::optional<std::string_view> find(std::string_view part) const;

  /// Whether any record names the type of a digital signature.
  bool mentions_signature() const;

  /// Gives `part` a new Override, after all other records. A refusal changes nothing.
  void set(std::string_view part, std::string_view type);

  /// Removes the Overrides of these distinct parts, and says whether any had one. A refusal changes nothing.
  bool forget(std::initializer_list<std::string_view> parts);

 private:
  struct Mapping {
    std::string type;
    RecordId record;
  };

  void index(RecordId id, const xml::Element& record);
  std::vector<RecordId> overrides_of(std::initializer_list<std::string_view> parts) const;

  // Keyed in lower case, and filled while `metadata_` is read.
  StringMap<Mapping> defaults_;
  StringMap<Mapping> overrides_;
  Metadata metadata_;
};

}  // namespace tavix::package
