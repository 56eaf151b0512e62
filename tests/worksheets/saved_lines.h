#pragma once
// A worksheet's lines to their bytes, through the state file of --state:
// a run that ends through the menu writes every line as K or U (known or
// empty) and the five bytes in hex, and a file written here gives a run
// lines that no key sequence can leave (a line empty that the worksheet
// always keeps known).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/real40.h"
#include "support/headless.h"

namespace fincalc::test {

struct SavedLine {
    bool known = false;
    Real40 value{};
};

// The lines of one worksheet's item ("ira", "buy_or_lease", ...) in a state
// file's text; empty when the item is missing or not good.
inline std::vector<SavedLine> saved_lines(const std::string& state, const std::string& item) {
    const std::size_t at = state.find("\n" + item + " ");
    if (at == std::string::npos) return {};
    const std::size_t end = state.find('\n', at + 1);
    const std::string value = state.substr(at + item.size() + 2, end - at - item.size() - 2);
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    std::vector<SavedLine> lines;
    for (std::size_t p = 0; p + 11 <= value.size(); p += 12) {
        if (value[p] != 'K' && value[p] != 'U') return {};
        SavedLine line{value[p] == 'K', {}};
        for (std::size_t b = 0; b < 5; ++b)
            line.value.bytes[b] = static_cast<std::uint8_t>(nibble(value[p + 1 + 2 * b]) << 4 | nibble(value[p + 2 + 2 * b]));
        lines.push_back(line);
    }
    return lines;
}

// The item's text for lines.
inline std::string saved_lines_item(const std::string& item, const std::vector<SavedLine>& lines) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = item;
    for (const SavedLine& line : lines) {
        text += line.known ? " K" : " U";
        for (const std::uint8_t b : line.value.bytes) {
            text += kHex[b >> 4];
            text += kHex[b & 15];
        }
    }
    return text;
}

// Runs keys (with ESC from the worksheet and from the menu after them, so
// the work is saved) on the state file at path, and gives back the lines of
// the item as the run left them.
inline std::vector<SavedLine> lines_after(const std::string& keys, const std::string& path, const std::string& item) {
    const HeadlessRun run = run_headless(keys + "{ESC}{ESC}", {"--state", path});
    EXPECT_EQ(run.status, 0) << run.err;
    return saved_lines(read_file(path), item);
}

}  // namespace fincalc::test
