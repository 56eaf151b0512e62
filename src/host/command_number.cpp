#include "host/command_number.h"

#include <algorithm>

namespace fincalc::host {

namespace {

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whether text is a whole part grouped by `mark` (',' or '.'): a first group
// of one to three digits that is not a lone leading zero, then groups of
// exactly three.
bool grouped(std::string_view text, char mark) {
    const std::size_t first = text.find(mark);
    if (first == 0 || first > 3 || first == std::string_view::npos) return false;
    if (text[0] == '0') return false;
    if (!all_digits(text.substr(0, first))) return false;
    for (std::size_t at = first; at < text.size(); at += 4)
        if (text[at] != mark || text.size() < at + 4 || !all_digits(text.substr(at + 1, 3))) return false;
    return true;
}

// The value written with a decimal point in place of the decimal comma at
// `comma`, the grouping points (if any) dropped: what the user meant.
std::string with_point(std::string_view sign, std::string_view text, std::size_t comma) {
    std::string whole(text.substr(0, comma));
    std::erase(whole, '.');
    return std::string(sign) + (whole.empty() ? "0" : whole) + "." + std::string(text.substr(comma + 1));
}

}  // namespace

std::string read_command_number(std::string_view text, CommandNumber& number) {
    number = {};
    std::string_view sign;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        number.negative = text[0] == '-';
        sign = text.substr(0, number.negative ? 1 : 0);
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.'), comma = text.find(',');
    if (text.empty() || text.find_first_not_of("0123456789.,") != std::string_view::npos ||
        text.find_first_of("0123456789") == std::string_view::npos)
        return "the value is not a number";
    if (comma != std::string_view::npos) {
        const bool one_comma = text.find(',', comma + 1) == std::string_view::npos;
        const std::string_view before = text.substr(0, comma), after = text.substr(comma + 1);
        // 6,5 or 0,75 or 1,2345; 1.234,5 with points grouping the thousands.
        const bool decimal_comma =
            one_comma && !after.empty() && all_digits(after) &&
            (all_digits(before) ? !grouped(text, ',') : grouped(before, '.'));
        if (decimal_comma) return "a comma here would be a decimal comma; write " + with_point(sign, text, comma);
        const std::string_view whole = text.substr(0, std::min(point, text.size()));
        if (!grouped(whole, ',') || (point != std::string_view::npos && text.find(',', point) != std::string_view::npos))
            return "commas may only group the digits of the whole part by three, as in 1,234,567.89";
    }
    if (point != std::string_view::npos && text.find('.', point + 1) != std::string_view::npos)
        return "the value has a second point";
    for (char c : text)
        if (c != ',') number.digits += c;
    return "";
}

}  // namespace fincalc::host
