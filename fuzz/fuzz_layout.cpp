// Any layout text either parses or is refused with a vessmark::Exception that says
// what is wrong; any other exception, a crash or a sanitizer report is a fault.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/exception.h"
#include "winui/layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vessmark::FormLayout layout = vessmark::ParseFormLayout(text);
        // A parsed layout is used whole by the window: walk it so every part is touched.
        std::size_t total = layout.caption.size() + layout.name.size();
        for (const auto& control : layout.controls)
            total += control.name.size() + control.caption.size();
        (void)total;
    } catch (const vessmark::Exception& e) {
        if (std::string_view(e.what()).empty()) {
            std::fprintf(stderr, "fuzz_layout: refused with an empty message\n");
            std::abort();
        }
    }
    return 0;
}
