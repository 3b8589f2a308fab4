#pragma once
// Copying an edit field's selection, with the evidence that the copy happened. The
// field and the clipboard are reached through a narrow seam, so the rule runs without
// Windows: an edit control's WM_COPY fails silently when another program holds the
// clipboard, and only the clipboard's sequence number tells.

#include <cstdint>

namespace vessmark {

class TSelectionCopy {
  public:
    virtual bool HasSelection() const = 0;
    // Asks the field to copy its selection (WM_COPY); it answers nothing.
    virtual void CopySelection() = 0;
    // GetClipboardSequenceNumber: changes whenever the clipboard's contents change.
    virtual std::uint32_t ClipboardSequenceNumber() const = 0;

  protected:
    ~TSelectionCopy() = default;
};

// True only when there was a selection and the clipboard changed because of the copy.
bool CopySelectionToClipboard(TSelectionCopy& field);

}  // namespace vessmark
