#include "revisions/text_form.hpp"

#include <algorithm>
#include <array>

#include "text/word.hpp"

namespace tavix::revisions {
namespace {

struct Forms {
  std::string_view inserted;
  std::string_view deleted;

  std::string_view name(TextForm form) const noexcept {
    return form == TextForm::inserted ? inserted : deleted;
  }
};

const Forms* forms_of(std::string_view local) noexcept {
  static constexpr std::array<Forms, 2> all = {{{"t", "delText"}, {"instrText", "delInstrText"}}};
  const auto* found = std::ranges::find_if(
      all, [&](const Forms& forms) { return local == forms.inserted || local == forms.deleted; });
  return found == all.end() ? nullptr : found;
}

}  // namespace

std::optional<TextForm> text_form(std::string_view local) noexcept {
  const Forms* forms = forms_of(local);
  if (forms == nullptr) return std::nullopt;
  return local == forms->inserted ? TextForm::inserted : TextForm::deleted;
}

void rename_text(Document& doc, std::span<const NodeId> runs, TextForm form) {
  for (const NodeId run : runs) {
    for (const NodeId child : doc.children(run)) {  // Renaming leaves every child list where it is.
      const std::string_view local = text::name(doc, child);
      const Forms* forms = forms_of(local);
      if (forms != nullptr && local != forms->name(form)) doc.rename(child, ns::w, forms->name(form));
    }
  }
}

}  // namespace tavix::revisions
