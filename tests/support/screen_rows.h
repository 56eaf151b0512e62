#pragma once
// Reading rows and columns out of a headless screen dump.
#include <string>
#include <vector>

namespace fincalc::test {

// Every screen dump of a run, in order.
inline std::vector<std::string> all_dumps(const std::string& out) {
    std::vector<std::string> result;
    for (std::size_t at = out.find("@screen "); at != std::string::npos;) {
        const std::size_t next = out.find("@screen ", at + 1);
        result.push_back(out.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return result;
}

// The row (0-24) of the last screen dump in out, one char32_t per column,
// padded with blanks to 80 columns.
inline std::u32string dump_row(const std::string& out, int row) {
    const auto at = out.rfind("@screen ");
    std::u32string line;
    if (at == std::string::npos) return std::u32string(80, U' ');
    std::size_t pos = out.find('\n', at) + 1;
    for (int r = 0; r < row && pos != 0; ++r) pos = out.find('\n', pos) + 1;
    for (std::size_t i = pos; pos != 0 && i < out.size() && out[i] != '\n';) {
        const auto b = static_cast<unsigned char>(out[i]);
        const int extra = b < 0x80 ? 0 : b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
        char32_t u = extra == 0 ? b : (b & (0x3F >> extra));
        ++i;
        for (int k = 0; k < extra && i < out.size(); ++k) u = (u << 6) | (static_cast<unsigned char>(out[i++]) & 0x3F);
        line.push_back(u);
    }
    line.resize(80, U' ');
    return line;
}

// Columns from..to of a dump row as UTF-8.
inline std::string dump_columns(const std::string& out, int row, int from, int to) {
    const std::u32string line = dump_row(out, row);
    std::string s;
    for (int c = from; c <= to; ++c) {
        const char32_t u = line[static_cast<std::size_t>(c)];
        if (u < 0x80) {
            s.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            s.push_back(static_cast<char>(0xC0 | (u >> 6)));
            s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            s.push_back(static_cast<char>(0xE0 | (u >> 12)));
            s.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            s.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return s;
}

// The same without blanks at either end.
inline std::string dump_text(const std::string& out, int row, int from, int to) {
    std::string s = dump_columns(out, row, from, to);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace fincalc::test

namespace fincalc::test {

// The attribute bytes of a row (0-24) of the last dump made with --attrs.
inline std::string dump_attributes(const std::string& out, int row, int from, int to) {
    const auto at = out.rfind("@attrs\n");
    if (at == std::string::npos) return {};
    std::size_t pos = at + 7;
    for (int r = 0; r < row; ++r) pos = out.find('\n', pos) + 1;
    return out.substr(pos + static_cast<std::size_t>(2 * from), static_cast<std::size_t>(2 * (to - from + 1)));
}

}  // namespace fincalc::test
