#pragma once
// What a click on one of the four fields does, without the window: copy the field's
// selection and confirm only a copy that happened.

#include <string_view>

#include "winui/clipboard.h"

namespace vessmark {

inline constexpr std::string_view kCopiedMessage = "Информация скопирована в буфер обмена!";

// Calls show(kCopiedMessage) after a copy that happened. A click that selects nothing,
// or a copy the clipboard refused, leaves the clipboard as it was and shows nothing.
template <class Show>
void CopyAndConfirm(TSelectionCopy& field, Show&& show) {
    if (CopySelectionToClipboard(field)) show(kCopiedMessage);
}

}  // namespace vessmark
