#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "package/package.hpp"
#include "platform/error.hpp"
#include "xml/document.hpp"

/// What must hold for any input. A refusal is an `Error`; every other exception is left to end the process,
/// which is how libFuzzer learns of a finding.
namespace tavix::fuzz {

/// Reports a broken law as an internal error.
[[noreturn]] void broken(std::string_view law, std::string_view evidence);

void require_equal(std::string_view actual, std::string_view expected, std::string_view law);

/// Runs `work`, and tells whether it was carried out rather than refused.
template <class Work>
bool attempt(Work&& work) {
  try {
    work();
    return true;
  } catch (const Error&) {
    return false;
  }
}

/// The result of `work`; none when it is refused.
template <class Work>
auto unless_refused(Work&& work) {
  std::optional<std::invoke_result_t<Work>> result;
  attempt([&] { result.emplace(work()); });
  return result;
}

/// The result of `work`, which `law` forbids to be refused.
template <class Work>
auto must_succeed(std::string_view law, Work&& work) {
  try {
    return work();
  } catch (const Error& refusal) {
    broken(law, refusal.message());
  }
}

/// Requires that `bytes`, the serialisation of `doc`, parse to the same names, attributes and content.
Document require_same_tree(const Document& doc, std::string_view bytes);

/// Requires that `archive`, saved from `package`, opens with the same parts, content types and relationships.
void require_same_package(const Package& package, const Bytes& archive);

}  // namespace tavix::fuzz
