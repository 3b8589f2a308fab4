// A benchmark's figures, one JSON object a line on standard output, which bench/table.py
// sets beside the goals in bench/goals.txt (bench/README.md, "Figures").

#pragma once

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace vessmark::bench {

// One measured quantity: a figure itself, or one side of a ratio.
struct Measured {
    std::string_view name;
    double value;
    std::string_view unit;
};

inline std::string JsonText(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + '"';
}

inline std::string JsonMeasured(const Measured& m) {
    char value[32];
    std::snprintf(value, sizeof value, "%.6g", m.value);
    return "{\"name\": " + JsonText(m.name) + ", \"value\": " + value +
           ", \"unit\": " + JsonText(m.unit);
}

inline void PrintError(std::string_view name, std::string_view error) {
    std::printf("{\"name\": %s, \"error\": %s}\n", JsonText(name).c_str(), JsonText(error).c_str());
    std::fflush(stdout);
}

inline void PrintFigure(const Measured& figure, std::string_view note = {}) {
    if (!std::isfinite(figure.value)) return PrintError(figure.name, "nothing measured");
    std::string line = JsonMeasured(figure);
    if (!note.empty()) line += ", \"note\": " + JsonText(note);
    std::printf("%s}\n", line.c_str());
    std::fflush(stdout);
}

// numerator / denominator as a figure of unit "x" (or "%": a hundred times that).
inline void PrintRatio(std::string_view name, const Measured& numerator,
                       const Measured& denominator, std::string_view unit = "x",
                       std::string_view note = {}) {
    const double ratio = numerator.value / denominator.value * (unit == "%" ? 100 : 1);
    if (!std::isfinite(ratio) || !std::isfinite(numerator.value)) {
        return PrintError(name, "nothing measured");
    }
    std::string line = JsonMeasured({name, ratio, unit}) +
                       ", \"numerator\": " + JsonMeasured(numerator) +
                       "}, \"denominator\": " + JsonMeasured(denominator) + "}";
    if (!note.empty()) line += ", \"note\": " + JsonText(note);
    std::printf("%s}\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace vessmark::bench
