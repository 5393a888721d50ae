#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "schema/gaps.hpp"
#include "schema/types.hpp"
#include "schema/version.hpp"

namespace tavix::schema {

/// A child element as a content model sees it.
struct Child {
  const Type* type;  ///< null if it has none
  std::string_view uri;
};

/// Matches children against content models at one version. Keep one for a whole analysis: documents repeat
/// themselves, and it decides each list of children once.
class ContentMatcher {
 public:
  enum class Verdict : std::uint8_t { conforms, violates, undecided };

  /// What cannot be judged is added to `gaps`, which must outlive the matcher.
  ContentMatcher(Version version, Gaps& gaps) : version_(version), gaps_(gaps) {}

  /// Whether the particle of `type`, which must have one, can consume exactly `children`. Undecided whenever
  /// the match met a gap; taking more than 100,000 steps is one. The work is near-linear in steps and
  /// children.
  Verdict matches(const Type& type, std::span<const Child> children);

 private:
  Version version_;
  Gaps& gaps_;
  std::u32string question_;
  std::unordered_map<std::u32string, Verdict> answers_;
};

}  // namespace tavix::schema
