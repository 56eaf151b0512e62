#include "host/command_date.h"

#include <cstdint>

namespace fincalc::host {

namespace {

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
// The largest year the date screen holds (16 bits).
constexpr std::uint32_t kLastYear = 65535;
constexpr std::size_t kScreenWidth = 10;

bool digit(char c) { return c >= '0' && c <= '9'; }

// A run of digits at text[at]: its value (capped past the 16 bits of the
// screen's numbers) and its length; false when no digit stands there.
bool number_at(std::string_view text, std::size_t& at, std::uint32_t& value, std::size_t& digits) {
    value = 0;
    digits = 0;
    for (; at < text.size() && digit(text[at]); ++at, ++digits)
        if (value <= kLastYear) value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
    return digits > 0;
}

bool leap(std::uint32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

std::uint32_t days_in(std::uint32_t month, std::uint32_t year) {
    constexpr std::uint32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leap(year) ? 29 : lengths[month - 1];
}

// Why a month, a day and a full year make no date, or "".
std::string impossible(std::uint32_t month, std::uint32_t day, std::uint32_t year, bool day_zero_allowed) {
    if (year > kLastYear) return "the year is past " + std::to_string(kLastYear) + ", the last the date screen counts";
    if (month < 1 || month > 12) return "there is no month " + std::to_string(month) + " (months are 1 to 12)";
    const std::string name(kMonths[month - 1]);
    const std::string of_year = month == 2 ? " " + std::to_string(year) : "";
    if (day == 0 && !day_zero_allowed) return "there is no day 0 (days are 1 to " + std::to_string(days_in(month, year)) + ")";
    if (day > days_in(month, year))
        return name + of_year + " has " + std::to_string(days_in(month, year)) + " days, not " +
               (day > kLastYear ? "that many" : std::to_string(day));
    return "";
}

const char* const kForms = "write MONTH-DAY-YEAR as on the screen (12-25-1986) or YEAR-MONTH-DAY (1986-12-25)";

}  // namespace

std::string read_command_date(std::string_view text, std::string& screen_text) {
    std::uint32_t n[3] = {};
    std::size_t digits[3] = {};
    std::size_t at = 0;
    // Three numbers, each but the last followed by one separator.
    for (int i = 0; i < 3; ++i) {
        if (!number_at(text, at, n[i], digits[i])) return "not a date: " + std::string(kForms);
        if (i < 2 && at < text.size()) ++at;
    }
    const bool iso = digits[0] == 4 && text[4] == '-' && text.substr(0, at).find_first_not_of("0123456789-") ==
                                                            std::string_view::npos;
    if (iso) {
        if (at != text.size() || digits[1] > 2 || digits[2] > 2)
            return "not a date: an ISO date is YEAR-MONTH-DAY, as in 1986-12-25";
        if (std::string why = impossible(n[1], n[2], n[0], false); !why.empty()) return why;
        // The year's four digits keep it as typed (one or two would be read as 1969-2068).
        std::string year = std::to_string(n[0]);
        year.insert(0, 4 - year.size(), '0');
        screen_text = std::to_string(n[1]) + "-" + std::to_string(n[2]) + "-" + year;
        return "";
    }
    // The screen's form; what follows the year is passed over, as the screen does.
    const std::uint32_t year = digits[2] <= 2 ? n[2] + (n[2] < 69 ? 2000 : 1900) : n[2];
    if (std::string why = impossible(n[0], n[1], year, true); !why.empty()) return why;
    if (text.size() > kScreenWidth)
        return "a date of the screen's form has at most 10 characters, as the screen's field (or write YEAR-MONTH-DAY)";
    screen_text = std::string(text);
    return "";
}

}  // namespace fincalc::host
