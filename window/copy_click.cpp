#include "window/copy_click.h"

namespace vessmark {

void CopyAndConfirm(TSelectionCopy& field, const std::function<void(std::string_view)>& show) {
    if (CopySelectionToClipboard(field)) show(kCopiedMessage);
}

}  // namespace vessmark
