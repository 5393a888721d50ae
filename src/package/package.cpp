#include "package/package.hpp"

#include <functional>

#include "platform/files.hpp"
#include "platform/zip_writer.hpp"

namespace tavix::package {

Package Package::from_bytes(ByteView archive) { return Package(std::make_shared<State>(archive)); }

Package Package::new_() {
  zip::Writer writer;
  writer.add("[Content_Types].xml",
             fmt::format(R"(<Types xmlns="{}"><Default Extension="rels" ContentType="{}"/>)"
                         R"(<Override PartName="/word/document.xml" ContentType="{}"/></Types>)",
                         ns::content_types, relationships_content_type, main_content_type));
  writer.add("_rels/.rels",
             fmt::format(R"(<Relationships xmlns="{}">)"
                         R"(<Relationship Id="rId1" Type="{}" Target="word/document.xml"/></Relationships>)",
                         ns::relationships, office_document_type));
  writer.add("word/document.xml", fmt::format(R"(<w:document xmlns:w="{}"><w:body/></w:document>)", ns::w));
  return from_bytes(std::move(writer).finish());
}

std::string Package::main_part() const { return lock(std::mem_fn(&PackageData::main)); }

std::string Package::resolve_part(std::string_view uri) const {
  return lock([&](const PackageData& data) { return data.existing(uri); });
}

Xml Package::xml(std::string_view uri) const {
  return lock([&](PackageData& data) { return data.load_xml(uri); });
}

std::string Package::owner(const Xml& tree) const {
  tree.read();  // Refuses a dead tree, and lets go of it before the package is locked.
  return lock([&](const PackageData& data) { return data.owner(tree); });
}

std::string Package::relationship_target(std::string_view source, std::string_view target) const {
  return lock([&](const PackageData& data) { return data.relationship_target(source, target); });
}

void Package::remove_relationship(std::string_view source, std::string_view id) const {
  lock([&](PackageData& data) { data.remove_relationship(source, id); });
}

Bytes Package::to_bytes() const { return lock(std::mem_fn(&PackageData::output)); }

Part Package::part(std::string_view uri) const {
  return lock([&](const PackageData& data) {
    const std::string& name = data.existing(uri);
    return Part(name, *this, data.generation(name));
  });
}

Part Package::add_part(std::string_view uri, std::string_view content_type, const Bytes& bytes) const {
  lock([&](PackageData& data) { data.add_part(uri, content_type, bytes); });
  return part(uri);
}

Part Package::replace_part(std::string_view uri, const Bytes& bytes) const {
  lock([&](PackageData& data) { data.replace_part(uri, bytes); });
  return part(uri);
}

void Package::save(std::string_view path) const {
  lock([&](PackageData& data) { write_atomically(path, data.output().view()); });
}

std::string Part::content_type() const {
  return check([&](const PackageData& data) { return data.content_type(uri_); });
}

Xml Part::xml() const {
  return check([&](PackageData& data) { return data.load_xml(uri_); });
}

Bytes Part::read_bytes() const {
  return check([&](const PackageData& data) { return data.data(uri_); });
}

Part Part::replace(const Bytes& bytes) const {
  check([&](PackageData& data) { data.replace_part(uri_, bytes); });
  return package_.part(uri_);
}

}  // namespace tavix::package
