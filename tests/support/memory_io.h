#pragma once
// vessmark-id's whole behaviour in-process: standard input from a text, handed over at
// most `piece` bytes a read as a pipe might, and everything written kept for the test.
// Header-only, so that the fuzz targets take it too.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "idtool/cli.h"

namespace vessmark {

struct MemoryIo {
    explicit MemoryIo(std::string_view input_text = {},
                      std::size_t piece_size = std::numeric_limits<std::size_t>::max())
        : input(input_text), piece(piece_size) {
        io.read_input = [this](std::span<char> buffer) {
            const std::size_t count = std::min({piece, buffer.size(), input.size() - offset});
            std::memcpy(buffer.data(), input.data() + offset, count);
            offset += count;
            return count;
        };
        io.write_output = [this](std::string_view text) {
            out.append(text);
            both.append(text);
            ++output_writes;
        };
        io.write_error = [this](std::string_view text) {
            err.append(text);
            both.append(text);
        };
    }
    // io's functions point at this object.
    MemoryIo(const MemoryIo&) = delete;
    MemoryIo& operator=(const MemoryIo&) = delete;

    int Run(std::vector<std::string_view> args) { return RunIdTool(args, io); }

    std::string_view input;
    std::size_t piece;
    std::size_t offset = 0;
    std::string out;
    std::string err;
    // out and err as one stream shows them (2>&1, a terminal): in the order written.
    std::string both;
    int output_writes = 0;
    // Wired to the members above; a test sets the rest (read_local_accounts...).
    IdToolIo io;
};

}  // namespace vessmark
