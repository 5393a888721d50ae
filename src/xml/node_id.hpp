#pragma once

#include <cstddef>
#include <cstdint>

namespace tavix::xml {

/// A node's slot in its tree. Ids are given out in increasing order and never reused.
enum class NodeId : std::uint32_t {};

constexpr std::size_t slot_of(NodeId id) noexcept { return static_cast<std::size_t>(id); }

}  // namespace tavix::xml

namespace tavix {
using xml::NodeId;
}  // namespace tavix
