// The executable's load configuration, for MinGW builds (MSVC's runtime brings its own
// and its linker sets the flag). The one field set here, DependentLoadFlags, makes
// Windows 10 and later search only the system folder for the DLLs the program imports and
// for everything those import: the loads that happen before any code of the program runs,
// which LimitDllSearchToSystemFolder comes too late for.

#include <windows.h>

#include <cstddef>

// MinGW's header still calls DependentLoadFlags "Reserved1": the word after CSDVersion.
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, Reserved1) == 78);

namespace {

constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 SystemFolderOnly() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 config{};
    config.Size = sizeof(config);
    config.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return config;
}

}  // namespace

// The linker fills the image's load-configuration directory entry from this name.
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used;
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used =
    SystemFolderOnly();
