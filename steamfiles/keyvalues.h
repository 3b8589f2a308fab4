#pragma once
// A reader of the text KeyValues files the Steam client writes (registry.vdf,
// loginusers.vdf): "key" "value" pairs and "key" { ... } blocks. Portable, no platform
// calls. The files are outside text: the reader is strict about their shape, bounded in
// size and depth, and never recurses, so no file can exhaust the stack or the memory.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/exception.h"

namespace vessmark {

inline constexpr std::size_t kMaxKeyValuesFileSize = std::size_t{16} << 20;
inline constexpr std::size_t kMaxKeyValuesDepth = 64;

// A Steam file could not be found, read or understood. The message names the file, and
// the line where there is one; it quotes nothing from the file itself.
class ESteamFileError : public Exception {
  public:
    using Exception::Exception;
};

// "<file>:<line>: <what>", the form compilers use, so editors can jump to it.
[[noreturn]] void ThrowSteamFileError(std::string_view file, std::uint32_t line,
                                      std::string_view what);

// One parsed file as a table: every key in file order, each block followed by what it
// holds. Entry 0 stands for the file itself, a block holding the top-level keys.
class KeyValues {
  public:
    using Index = std::uint32_t;
    static constexpr Index kFile = 0;
    static constexpr Index kNotFound = UINT32_MAX;

    std::string_view Key(Index entry) const { return Text(entries_[entry].key); }
    // Empty for a block.
    std::string_view Value(Index entry) const { return Text(entries_[entry].value); }
    bool IsBlock(Index entry) const { return entries_[entry].block; }
    // The line the key is on, from 1.
    std::uint32_t Line(Index entry) const { return entries_[entry].line; }

    // The entry named key (ASCII letters in either case) directly inside block; of
    // duplicates, the last. kNotFound when there is none.
    Index Find(Index block, std::string_view key) const;
    // The entries directly inside block in file order, one per key: of duplicates
    // (compared as Find does) only the last.
    std::vector<Index> Children(Index block) const;

  private:
    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t size = 0;
    };
    struct Entry {
        Span key;
        Span value;
        Index end = 0;  // one past the last entry inside it; the next entry for a value
        std::uint32_t line = 0;
        bool block = false;
    };

    std::string_view Text(Span span) const {
        return std::string_view(text_).substr(span.begin, span.size);
    }

    friend class KeyValuesParser;
    std::string text_;  // every key and value, unescaped, back to back
    std::vector<Entry> entries_;
};

// Parses a whole file; file is its name for messages. Accepts a UTF-8 byte-order mark,
// UTF-16 (either byte order) with its mark, read as the same text in UTF-8,
// CR LF line ends, // comments, quoted tokens with the escapes \n \t \\ \" (any other
// backslash stays as written), unquoted tokens, and a [$CONDITION] after a key or value,
// which is read and ignored. Throws ESteamFileError for a file over
// kMaxKeyValuesFileSize, blocks nested deeper than kMaxKeyValuesDepth, an unterminated
// string, condition or block, a stray brace, or a key with no value or block.
KeyValues ParseKeyValues(std::string_view text, std::string_view file);

}  // namespace vessmark
