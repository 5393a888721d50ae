#include "schema/pattern.hpp"

#include <fmt/core.h>
#include <re2/re2.h>

#include <memory>
#include <mutex>
#include <string>

#include "platform/containers.hpp"

namespace tavix::schema {
namespace {

/// Null if the expression does not compile.
std::unique_ptr<const RE2> compile(std::string_view expression) {
  // RE2 would accept XML Schema's subtraction of character classes, and take it for something else.
  if (expression.find("-[") != std::string_view::npos) return nullptr;
  auto compiled = std::make_unique<const RE2>(std::string(expression), RE2::Quiet);
  return compiled->ok() ? std::move(compiled) : nullptr;
}

const RE2* cached(std::string_view expression) {
  static std::mutex mutex;
  static auto& cache = *new StringMap<std::unique_ptr<const RE2>>;
  const std::scoped_lock lock(mutex);
  if (const auto* compiled = find_value(cache, expression)) return compiled->get();
  return cache.emplace(expression, compile(expression)).first->second.get();
}

}  // namespace

bool pattern(std::string_view expression, std::string_view value, Gaps& gaps) {
  if (const RE2* compiled = cached(expression)) {
    return RE2::FullMatch({value.data(), value.size()}, *compiled);
  }
  gaps.insert(fmt::format("pattern:{}", expression));
  return true;
}

}  // namespace tavix::schema
