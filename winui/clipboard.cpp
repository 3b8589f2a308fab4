#include "winui/clipboard.h"

namespace vessmark {

bool CopySelectionToClipboard(TSelectionCopy& field) {
    if (!field.HasSelection()) return false;
    const std::uint32_t before = field.ClipboardSequenceNumber();
    field.CopySelection();
    return field.ClipboardSequenceNumber() != before;
}

}  // namespace vessmark
