#pragma once
// Date calculations: the number of days between two calendar dates typed as
// MONTH-DAY-YEAR, as actual calendar days and by the 30/360 convention of
// securities and interest calculations.
#include <array>
#include <cstdint>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace fincalc {

struct DateRecord {
    std::uint8_t month = 0;  // 1-12
    std::uint8_t day = 0;    // 0 up to the length of the month (0 is the day before the 1st)
    std::uint16_t year = 0;  // the full year, 0-65535
    std::uint32_t actual_day_number = 0;
    std::uint32_t day_number_30_360 = 0;
};

// Gregorian: every fourth year, but of the centuries only those divisible by 400.
constexpr bool is_leap_year(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
int days_in_month(int month, unsigned year);

// Reads month, day and year from text, each a run of decimal digits that
// must start where the previous one's separator (any one character) ended;
// whatever follows the year is ignored. A year of one or two digits is 2000
// to 2068 (0-68) or 1969 to 1999 (69-99); longer years are taken as typed.
// false, leaving date as it was, for anything that is not a date of the
// calendar: a missing number, a number of 65536 or more, a month outside
// 1-12, a day beyond the end of its month.
bool parse_date(const char* text, DateRecord& date);

// Days from a fixed day far before year 0 by the full Gregorian calendar;
// only differences are meaningful.
std::uint32_t actual_day_number(const DateRecord& date);
// 360 days a year, 30 a month. earlier_day is the day of the earlier of the
// two dates: a 31st counts as the 30th in the earlier date, and in the later
// one when the earlier falls on the 30th or 31st.
std::uint32_t day_number_30_360(const DateRecord& date, std::uint8_t earlier_day);

// Puts the two dates in calendar order (swapping the records when the first
// is the later one), fills in both day numbers of each and returns the two
// differences, which are therefore never negative.
struct DayCounts {
    std::uint32_t actual = 0;
    std::uint32_t by_30_360 = 0;
};
DayCounts days_between(DateRecord& first, DateRecord& second);

// An unsigned count in decimal with a "," before every group of three
// digits from the right: "0", "999", "31,776", "4,294,967,295".
struct CountText {
    std::array<char, 14> chars{};
    int length = 0;
    const char* c_str() const { return chars.data(); }
};
void count_to_text(std::uint32_t count, CountText& out);

// The text typed into a line input.
struct LineText {
    static constexpr int capacity = 16;
    std::array<char, capacity + 1> chars{};  // NUL-terminated
    int length = 0;
    const char* c_str() const { return chars.data(); }
};

// A one-line text field of width cells (at most LineText::capacity) at
// field: blanks it and the cell after it, highlights it, and takes typed
// printable ASCII characters (20h-7Eh) while the text is shorter than the
// field; Backspace and DEL remove the last one; every other key is ignored. Returns the key word of the ENTER or ESC that ended
// the input, with the text in text; the field is left unhighlighted and the
// cursor hidden.
std::uint16_t line_input(Screen& screen, KeyRing& keys, Position field, std::uint8_t width, LineText& text);

// Menu letter D: asks for two dates and shows the days between them, over
// and over, until ESC in either date field. Nothing is kept between visits.
void run_date_calculations(Screen& screen, KeyRing& keys);

}  // namespace fincalc
