#pragma once
// What a click on one of the four fields does, without the window: copy the field's
// selection and confirm only a copy that happened.

#include <functional>
#include <string_view>

#include "winui/clipboard.h"

namespace vessmark {

inline constexpr std::string_view kCopiedMessage = "Информация скопирована в буфер обмена!";

// A click that selects nothing, or a copy the clipboard refused, leaves the clipboard
// as it was and shows nothing.
void CopyAndConfirm(TSelectionCopy& field, const std::function<void(std::string_view)>& show);

}  // namespace vessmark
