#include "importing/links.hpp"

#include <algorithm>

#include "package/part_names.hpp"
#include "platform/ascii.hpp"

namespace tavix::importing {

void Links::follow(const Staged& holder, const xml::Attribute& attribute) {
  const auto [position, is_new] =
      link_positions_.try_emplace({attribute.value.str(), holder.kind, holder.source_part}, links_.size());
  if (is_new) links_.push_back(link_for(holder, attribute.value));
  links_[position->second].uses.push_back({holder, attribute.name});
}

Links::Link Links::link_for(const Staged& holder, std::string_view id) {
  const Relationship* relationship = source_.find_relationship(holder.source_part, id);
  if (relationship == nullptr) throw Error::invalid("Missing relationship {} in {}", id, holder.source_part);
  const bool is_image = relationship->type == package::image_type;
  if (!is_image && relationship->type != package::hyperlink_type) {
    throw Error::unsupported("Unsupported imported relationship: {}", relationship->type);
  }

  Link link{relationship->type, relationship->target, relationship->target_mode, holder.kind, {}};
  if (!relationship->is_external()) {
    if (!is_image) throw Error::unsupported("Internal hyperlink package targets are unsupported");
    link.target = carry_image(source_.relationship_target(holder.source_part, relationship->target));
  }
  return link;
}

std::string Links::carry_image(const std::string& media) {
  if (const std::string* name = find_value(image_names_, media)) return *name;
  if (!source_.relationships(media).empty()) {
    throw Error::unsupported("Image has additional package dependencies");
  }
  images_.push_back({free_media_name(media), source_.content_type(media), source_.data(media)});
  return image_names_[media] = images_.back().name;
}

std::string Links::free_media_name(std::string_view media) {
  const std::string_view file = media.substr(media.rfind('/') + 1);
  const std::size_t dot = std::min(file.rfind('.'), file.size());
  const std::string stem =
      fmt::format("{}/media/{}", package::folder_of(destination_.main()), file.substr(0, dot));
  const std::string_view extension = file.substr(dot);

  std::size_t& number = media_numbers_[ascii::lowered(file)];
  std::string name = stem + std::string(extension);
  while (destination_.is_taken(name) || !claimed_names_.insert(ascii::lowered(name)).second) {
    name = fmt::format("{}_{}{}", stem, ++number, extension);
  }
  return name;
}

void Links::check_writable() const {
  for (const Link& link : links_) package::check_type_and_target(link.type, link.target);
}

void Links::write(const PerKind<std::string>& parts) {
  for (const Image& image : images_) destination_.add_part(image.name, image.content_type, image.data);
  for (const Link& link : links_) {
    const std::string id = destination_.add_relationship(parts[link.kind], link.type, link.target, link.mode);
    for (const auto& [holder, attribute] : link.uses) {
      holder.doc->set_attribute(holder.id, attribute.namespace_(), attribute.local(), id);
    }
  }
}

}  // namespace tavix::importing
