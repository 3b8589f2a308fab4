// A click on a field against a stand-in field and clipboard: the confirmation comes only
// when there was a selection and the clipboard's sequence number moved because of the
// copy. Wine cannot show a refused copy end to end (its edit control changes the
// clipboard even when another program holds it), so the refusal is staged here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/copy_click.h"

namespace vessmark {
namespace {

struct StandInField final : TSelectionCopy {
    bool selection = false;
    bool clipboard_takes_copy = true;  // false: another program holds the clipboard
    std::uint32_t sequence = 41;
    int copies = 0;

    bool HasSelection() const override { return selection; }
    void CopySelection() override {
        ++copies;
        if (clipboard_takes_copy) ++sequence;
    }
    std::uint32_t ClipboardSequenceNumber() const override { return sequence; }
};

TEST(CopyClick, ConfirmsOnlyACopyThatHappened) {
    const struct {
        const char* name;
        bool selection, clipboard_takes_copy;
        bool copied;
        int copies;
    } cases[] = {
        {"selection copied", true, true, true, 1},
        {"selection, clipboard refused", true, false, false, 1},
        {"no selection", false, true, false, 0},
        {"no selection, clipboard refused", false, false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandInField field;
        field.selection = c.selection;
        field.clipboard_takes_copy = c.clipboard_takes_copy;
        std::vector<std::string> shown;
        CopyAndConfirm(field, [&shown](std::string_view text) { shown.emplace_back(text); });

        EXPECT_EQ(field.copies, c.copies);
        const std::vector<std::string> expected =
            c.copied ? std::vector<std::string>{std::string(kCopiedMessage)}
                     : std::vector<std::string>{};
        EXPECT_EQ(shown, expected);

        StandInField again;
        again.selection = c.selection;
        again.clipboard_takes_copy = c.clipboard_takes_copy;
        EXPECT_EQ(CopySelectionToClipboard(again), c.copied);
    }
}

}  // namespace
}  // namespace vessmark
