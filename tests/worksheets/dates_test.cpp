// Date calculations (menu letter D): the parser, both day numbers against an
// independent calendar count, and the screen with its line input and the
// timed date error.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/screen_text.h"
#include "platform/virtual_pc.h"
#include "support/fake_host.h"
#include "support/headless.h"
#include "support/screen_rows.h"
#include "worksheets/utility/dates.h"

namespace fincalc::test {
namespace {

// --- The parser ---

TEST(DateParser, Cases) {
    // In the refused rows the month, day and year are zeros that nothing compares; the loop leaves
    // such a row before it reaches them.
    struct Case {
        const char* text;
        bool accepted;
        int month, day, year;
        const char* why;
    };
    const Case cases[] = {
        {"12-25-86", true, 12, 25, 1986, "the usual form"},
        {"12/25/86", true, 12, 25, 1986, "slash"},
        {"12.25.86", true, 12, 25, 1986, "point"},
        {"12 25 1986", true, 12, 25, 1986, "blank; four-digit year"},
        {"12x25y1986z", true, 12, 25, 1986, "any non-digit separates; text after the year is ignored"},
        {"1-1-87", true, 1, 1, 1987, ""},
        {"5-0-87", true, 5, 0, 1987, "day 0 is the day before the 1st"},
        {"2-29-1988", true, 2, 29, 1988, "leap year"},
        {"2-29-2000", true, 2, 29, 2000, "divisible by 400"},
        {"2-29-0", true, 2, 29, 2000, "one-digit year 0 is 2000"},
        {"2-29-0000", true, 2, 29, 0, "year 0 as typed, a leap year"},
        {"1-1-26", true, 1, 1, 2026, "two digits below 69: 2000s"},
        {"1-1-68", true, 1, 1, 2068, ""},
        {"1-1-69", true, 1, 1, 1969, "69 to 99: 1900s"},
        {"1-1-99", true, 1, 1, 1999, ""},
        {"1-1-099", true, 1, 1, 99, "three digits: as typed"},
        {"1-1-0099", true, 1, 1, 99, "four digits: as typed"},
        {"12-31-65535", true, 12, 31, 65535, "the largest year"},
        {"007-04-2010", true, 7, 4, 2010, "leading zeros"},
        {"2-29-1987", false, 0, 0, 0, "not a leap year"},
        {"2-29-1900", false, 0, 0, 0, "a century not divisible by 400"},
        {"2-29-2100", false, 0, 0, 0, ""},
        {"12--25-86", false, 0, 0, 0, "two separators: the day does not start with a digit"},
        {"12-25", false, 0, 0, 0, "no year"},
        {"12-25-", false, 0, 0, 0, "the text ends before the year"},
        {"", false, 0, 0, 0, "empty"},
        {" 1-1-87", false, 0, 0, 0, "a number must start with a digit"},
        {"13-1-87", false, 0, 0, 0, "month 13"},
        {"0-5-87", false, 0, 0, 0, "month 0"},
        {"5-32-87", false, 0, 0, 0, "May has 31 days"},
        {"4-31-87", false, 0, 0, 0, "April has 30"},
        {"5-257-87", false, 0, 0, 0, "257 is not 1 modulo 256"},
        {"65537-1-87", false, 0, 0, 0, "a number of 65536 or more is refused, not taken modulo 65536"},
        {"1-1-65536", false, 0, 0, 0, "... also as a year, which would read as 0"},
        {"1-65537-87", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        DateRecord d;
        // 99 is no month, so finding it afterwards shows that parse_date did not write the month
        // of a text it refused.
        d.month = 99;
        const bool ok = parse_date(c.text, d);
        EXPECT_EQ(ok, c.accepted) << '"' << c.text << "\": " << c.why;
        if (!c.accepted) {
            EXPECT_EQ(d.month, 99) << c.text << ": a refused text leaves the record alone";
            continue;
        }
        EXPECT_EQ(d.month, c.month) << c.text;
        EXPECT_EQ(d.day, c.day) << c.text;
        EXPECT_EQ(d.year, c.year) << c.text;
    }
}

// --- Day numbers against an independent count ---

// Days before 1 January of every year from 0, summed year by year, and the
// day within the year from the month lengths: the proleptic Gregorian count
// written out plainly.
class CalendarCount {
public:
    // The sum is stored before the year's own length is added, so before_year_[0] is 0 and
    // before_year_[1] is 366, year 0 being a leap year.
    CalendarCount() {
        std::uint64_t n = 0;
        for (unsigned y = 0; y < before_year_.size(); ++y) {
            before_year_[y] = n;
            n += leap(y) ? 366 : 365;
        }
    }
    // 1900 divides by 100 but not by 400 and fails both halves; 2000 passes the first. Year 0
    // passes as well.
    static bool leap(unsigned y) { return y % 400 == 0 || (y % 4 == 0 && y % 100 != 0); }
    // There is no range check: y must be below 65536 and m from 1 to 12, or the table reads run
    // out of bounds. 1 January of year 0 is day 1.
    std::int64_t day(unsigned y, unsigned m, unsigned d) const {
        static constexpr unsigned lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        std::uint64_t n = before_year_[y];
        // Only the months before m are added, so the leap day counts from March on: for 3-1-2000
        // the sum is 31 + 29, and the day makes it 61 within the year.
        for (unsigned k = 1; k < m; ++k) n += lengths[k - 1] + (k == 2 && leap(y) ? 1 : 0);
        // The result is signed so that two of them can be subtracted in either order. Day 0 needs
        // no case of its own: 5-0-1987 gives 120 days within the year, the same as 4-30-1987.
        return static_cast<std::int64_t>(n + d);
    }

private:
    // One entry for each year a 16-bit number can hold. The initializer runs before the
    // constructor's body, which takes its loop limit from the size.
    std::vector<std::uint64_t> before_year_ = std::vector<std::uint64_t>(65536);
};

// The table is built at the first call and then shared, so the tests with 20,000 pairs do not sum
// 65,536 years for each date.
const CalendarCount& calendar() {
    static const CalendarCount c;
    return c;
}

// The casts drop high bits without a word: a day of 257 would become 1. Callers must pass values
// that fit 8 bits for month and day and 16 bits for the year.
DateRecord date(int m, int d, int y) {
    DateRecord r;
    r.month = static_cast<std::uint8_t>(m);
    r.day = static_cast<std::uint8_t>(d);
    r.year = static_cast<std::uint16_t>(y);
    return r;
}

// Gives b minus a, negative when b is the earlier. The tests compare only such differences, so the
// program's day numbers and the calendar count may start from different origins. Each number is
// widened to signed 64 bits before the subtraction, which therefore cannot wrap.
std::int64_t actual_difference(const DateRecord& a, const DateRecord& b) {
    return static_cast<std::int64_t>(actual_day_number(b)) - static_cast<std::int64_t>(actual_day_number(a));
}

TEST(DayNumbers, BoundariesMatchTheCalendar) {
    struct Case {
        DateRecord a, b;
        const char* why;
    };
    // The expected values come from CalendarCount, not from the table. The 87 years from 1900 to
    // 1987, for example, are 87 * 365 + 21 = 31,776 days.
    const Case cases[] = {
        {date(1, 1, 0), date(3, 1, 0), "January and February of year 0, itself a leap year"},
        {date(2, 28, 0), date(3, 1, 0), ""},
        {date(1, 1, 0), date(12, 31, 65535), "the whole range: no 32-bit wrap"},
        {date(2, 28, 1900), date(3, 1, 1900), "1900 is no leap year: 1 day"},
        {date(2, 28, 2100), date(3, 1, 2100), "nor is 2100"},
        {date(2, 28, 2000), date(3, 1, 2000), "2000 is: 2 days"},
        {date(1, 1, 1900), date(1, 1, 1987), "87 years with 21 leap days"},
        {date(12, 31, 1986), date(1, 1, 1987), "over a year's end"},
        {date(4, 30, 1987), date(5, 0, 1987), "day 0 is the last day of the month before"},
        {date(12, 31, 99), date(1, 1, 100), "year 100, not a leap year"},
        {date(1, 1, 1599), date(1, 1, 1601), ""},
    };
    for (const Case& c : cases) {
        const std::int64_t expected = calendar().day(c.b.year, c.b.month, c.b.day) -
                                      calendar().day(c.a.year, c.a.month, c.a.day);
        EXPECT_EQ(actual_difference(c.a, c.b), expected)
            << c.a.month << '-' << int{c.a.day} << '-' << c.a.year << " to " << c.b.month << '-' << int{c.b.day}
            << '-' << c.b.year << ": " << c.why;
    }
}

TEST(DayNumbers, RandomDatesMatchTheCalendar) {
    // The fixed seed repeats the same dates on every run with the same standard library, so a
    // failing pair can be found again.
    std::mt19937 rng(12);
    std::uniform_int_distribution<int> year(0, 65535), month(1, 12);
    for (int i = 0; i < 20000; ++i) {
        const int ya = year(rng), ma = month(rng);
        // Two independent draws out of 65,536 years would hardly ever agree, and differences
        // inside one year would go almost untested.
        const int yb = i % 2 ? year(rng) : ya;  // half of them within one year
        const int mb = month(rng);
        // The day is drawn last because its upper limit depends on the month and the year. The
        // lower limit 0 brings in the day before the 1st, which the parser accepts.
        const int da = std::uniform_int_distribution<int>(0, days_in_month(ma, static_cast<unsigned>(ya)))(rng);
        const int db = std::uniform_int_distribution<int>(0, days_in_month(mb, static_cast<unsigned>(yb)))(rng);
        const DateRecord a = date(ma, da, ya), b = date(mb, db, yb);
        ASSERT_EQ(actual_difference(a, b), calendar().day(yb, mb, db) - calendar().day(ya, ma, da))
            << ma << '-' << da << '-' << ya << " to " << mb << '-' << db << '-' << yb;
    }
}

// The four-year count: N = 365y + 31(m - 1) + d + floor(y'/4) - c, with
// y' = y - 1, c = 0 for January and February, else y' = y and
// c = floor((4m + 23) / 10).
std::int64_t four_year_count(int m, int d, int y) {
    // A leap day counts only once February is over: in January 1988 the year used is 1987, and
    // 1987 / 4 = 496; from March it is 1988, and 1988 / 4 = 497.
    const int yp = m <= 2 ? y - 1 : y;
    // Takes back what 31 days for each earlier month count too many. For March c is 35 / 10 = 3,
    // and 62 - 3 = 59 = 31 + 28; for December it is 71 / 10 = 7, and 341 - 7 = 334.
    const int c = m <= 2 ? 0 : (4 * m + 23) / 10;
    // Worked through, 12-31-1986 gives 725,751 and 1-1-1987 gives 725,752, one day apart. 365LL
    // makes the sum 64 bits wide.
    return 365LL * y + 31 * (m - 1) + d + yp / 4 - c;
}

TEST(DayNumbers, FourYearCountUnchangedFromMarch1900ToFebruary2100) {
    std::mt19937 rng(1900);
    std::uniform_int_distribution<int> year(1900, 2100), month(1, 12);
    for (int i = 0; i < 20000; ++i) {
        int y[2], m[2], d[2];
        for (int k = 0; k < 2; ++k) {
            // Draws again until the date lies in the range where both counts agree. The four-year
            // count takes 1900 and 2100 for leap years, so a pair reaching over the end of either
            // February would differ by a day; 2000 is a leap year in both.
            do {
                y[k] = year(rng);
                m[k] = month(rng);
            } while ((y[k] == 1900 && m[k] <= 2) || (y[k] == 2100 && m[k] > 2));
            // Days start at 1 here, unlike in the other random tests: day 0 of March 1900 would be
            // 28 February, just outside the range.
            d[k] = std::uniform_int_distribution<int>(1, days_in_month(m[k], static_cast<unsigned>(y[k])))(rng);
        }
        ASSERT_EQ(actual_difference(date(m[0], d[0], y[0]), date(m[1], d[1], y[1])),
                  four_year_count(m[1], d[1], y[1]) - four_year_count(m[0], d[0], y[0]))
            << m[0] << '-' << d[0] << '-' << y[0] << " to " << m[1] << '-' << d[1] << '-' << y[1];
    }
}

TEST(DaysBetween, BothCountsInEitherOrder) {
    // In each row a must be the earlier date or the same one, since the loop parses it again as
    // the date expected to come first.
    struct Case {
        const char *a, *b;
        std::uint32_t actual, by_30_360;
    };
    // For 2-28-1987 to 3-31-1987 the 30/360 count is 30 + 31 - 28 = 33. Over the whole range the
    // first day is 1, so the later 31st stays: 360 * 65535 + 330 + 30 = 23,592,960.
    const Case cases[] = {
        {"12-31-86", "1-1-87", 1, 1},
        {"1-31-1987", "3-31-1987", 59, 60},  // the 31st of the earlier date counts as the 30th, and so the later's
        {"2-28-1987", "3-31-1987", 31, 33},  // the earlier on the 28th: the later 31st stays the 31st
        {"3-30-1987", "5-31-1987", 62, 60},  // earlier on the 30th: the later 31st is the 30th
        {"5-5-87", "5-5-87", 0, 0},
        {"1-1-1900", "1-1-1987", 31776, 31320},
        {"1-1-26", "1-1-27", 365, 360},
        {"1-1-0000", "12-31-65535", 23936531, 23592960},
    };
    for (const Case& c : cases) {
        for (int order = 0; order < 2; ++order) {
            DateRecord first, second;
            ASSERT_TRUE(parse_date(order == 0 ? c.a : c.b, first));
            ASSERT_TRUE(parse_date(order == 0 ? c.b : c.a, second));
            const DayCounts counts = days_between(first, second);
            EXPECT_EQ(counts.actual, c.actual) << c.a << " and " << c.b << (order ? ", later first" : "");
            EXPECT_EQ(counts.by_30_360, c.by_30_360) << c.a << " and " << c.b << (order ? ", later first" : "");
            // days_between may exchange the two records it is given; after the call the first must
            // hold the earlier date, whichever way round they went in.
            DateRecord earlier;
            ASSERT_TRUE(parse_date(c.a, earlier));
            EXPECT_EQ(first.year, earlier.year);
            EXPECT_EQ(first.month, earlier.month) << "the records are put in order";
        }
    }
}

// The 30/360 count as the bond basis states it: with D1 and D2 the days of
// the earlier and the later date, D1 = 30 when it is 31, and D2 = 30 when it
// is 31 and D1 is 30 (after that change).
TEST(DaysBetween, RandomPairsMatchTheBondBasis) {
    std::mt19937 rng(360);
    // Eleven years are few enough that about 1 pair in 132 shares both year and month, some 150 of
    // the 20,000, so the order by day alone is tested too.
    std::uniform_int_distribution<int> year(1980, 1990), month(1, 12);
    for (int i = 0; i < 20000; ++i) {
        // Day 0 only holds the place: the real day is drawn below, once the month and year that
        // limit it are known.
        DateRecord a = date(month(rng), 0, year(rng)), b = date(month(rng), 0, year(rng));
        a.day = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, days_in_month(a.month, a.year))(rng));
        b.day = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, days_in_month(b.month, b.year))(rng));
        // Year decides first, then month, then day. Equal dates make a the earlier, which changes
        // nothing because both counts are then 0.
        const bool a_first = a.year != b.year ? a.year < b.year : a.month != b.month ? a.month < b.month : a.day <= b.day;
        const DateRecord& e = a_first ? a : b;
        const DateRecord& l = a_first ? b : a;
        const int d1 = e.day == 31 ? 30 : e.day;
        // Tests d1 and not the earlier day itself, so an earlier date on the 30th or the 31st has
        // the same effect. From the 30th to the 31st of one month is therefore 0 days.
        const int d2 = l.day == 31 && d1 == 30 ? 30 : l.day;
        const int expected = 360 * (l.year - e.year) + 30 * (l.month - e.month) + d2 - d1;
        const int calendar_days = static_cast<int>(calendar().day(l.year, l.month, l.day) - calendar().day(e.year, e.month, e.day));
        // Copies are passed because days_between may reorder its arguments, while e and l still
        // refer to a and b, and the failure message prints them.
        DateRecord first = a, second = b;
        const DayCounts counts = days_between(first, second);
        ASSERT_EQ(static_cast<int>(counts.by_30_360), expected)
            << int{a.month} << '-' << int{a.day} << '-' << a.year << " and " << int{b.month} << '-' << int{b.day} << '-' << b.year;
        ASSERT_EQ(static_cast<int>(counts.actual), calendar_days);
    }
}

TEST(CountText, GroupsOfThree) {
    // The values lie on both sides of each new comma, 999 and 1000, then 999999 and 1000000, and
    // end with the largest 32-bit number.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0"},           {7, "7"},           {999, "999"},           {1000, "1,000"},
        {31776, "31,776"},  {999999, "999,999"}, {1000000, "1,000,000"}, {23936531, "23,936,531"},
        {4294967295u, "4,294,967,295"},
    };
    for (const auto& [n, text] : cases) {
        CountText t;
        count_to_text(n, t);
        EXPECT_STREQ(t.c_str(), text);
        // The stored length must agree with the terminated text, commas included: 13 for the
        // largest number.
        EXPECT_EQ(t.length, static_cast<int>(std::string(text).size()));
    }
}

// --- The screen ---

std::string text_at(const std::string& out, int row, int from, int to) { return dump_columns(out, row, from, to); }

TEST(DateScreen, ResultsGolden) {
    const HeadlessRun run = run_headless("D1-1-1900{ENTER}1-1-1987{ENTER}", {"--attrs"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_GOLDEN("dates_results.txt", run.out);
    // Columns 35 to 42 are eight places, so the six characters of 31,776 leave two blanks in
    // front.
    EXPECT_EQ(text_at(run.out, 16, 35, 42), "  31,776") << "the last digit in column 42";
    EXPECT_EQ(text_at(run.out, 18, 35, 42), "  31,320");
}

TEST(DateScreen, CountsOfAMillionDaysStartRightOfTheirLabels) {
    // 1-1-65535 fills the ten columns of the field.
    const HeadlessRun run = run_headless("D1-1-0000{ENTER}1-1-65535{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    // The label takes 30 columns, 5 to 34, and the count begins right after it in column 35; its
    // ten characters end in column 44 and column 45 stays blank.
    EXPECT_EQ(text_at(run.out, 16, 5, 45), "Actual number of days between:23,936,167 ");
    EXPECT_EQ(text_at(run.out, 18, 5, 45), "30/360 number of days between:23,592,600 ");
    // 11-28-2737 is exactly 1,000,000 days after 1-1-0000: 2,737 years with 664 leap days make
    // 999,669, and 331 more days lead to 28 November. The text grows from seven characters to nine
    // at this point.
    const HeadlessRun million = run_headless("D1-1-0000{ENTER}11-28-2737{ENTER}");
    EXPECT_EQ(text_at(million.out, 16, 5, 45), "Actual number of days between:1,000,000  ");
    const HeadlessRun shorter = run_headless("D1-1-0000{ENTER}11-27-2737{ENTER}");
    EXPECT_EQ(text_at(shorter.out, 16, 5, 45), "Actual number of days between: 999,999   ")
        << "seven characters still end in column 42";
}

TEST(DateScreen, LaterDateFirstAndNewResultsReplaceOld) {
    // Four dates make two calculations without leaving the screen. The second result is shorter
    // than the first, so reading the whole row would show any digit of 31,776 left behind.
    const HeadlessRun run = run_headless("D1-1-1900{ENTER}1-1-1987{ENTER}3-31-1987{ENTER}1-31-1987{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 16, 0, 79), "Actual number of days between:      59");
    EXPECT_EQ(dump_text(run.out, 18, 0, 79), "30/360 number of days between:      60");
}

TEST(DateScreen, LineInputKeys) {
    // The cursor column is 35 plus the number of characters in the field, so a full field of ten
    // puts it in column 45.
    struct Case {
        const char* keys;
        const char* field;  // columns 35-45 of row 12 after the keys
        int cursor_column;
        const char* why;
    };
    const Case cases[] = {
        {"D12-25-1986x", "12-25-1986 ", 45, "an eleventh character is ignored"},
        {"D{BS}{BS}1", "1          ", 36, "Backspace on an empty field does nothing"},
        {"D123{BS}", "12         ", 37, "Backspace removes the last character"},
        {"D123{DELCHAR}{DELCHAR}", "1          ", 36, "so does DEL (7Fh)"},
        {"D1{LEFT}{DEL}{F1}{HOME}2", "12         ", 37, "keys with character 0 are ignored"},
        {"D1{TAB}{C-A}2", "12         ", 37, "so are control characters"},
        {"D a", " a         ", 37, "any printable character is typed"},
        {"D1{KEY:00E0}{KEY:2282}2", "12         ", 37, "CP437 characters above 7Eh are not"},
    };
    for (const Case& c : cases) {
        const HeadlessRun run = run_headless(c.keys);
        EXPECT_EQ(text_at(run.out, 12, 35, 45), c.field) << c.keys << ": " << c.why;
        // The line break belongs to the text searched for; without it, a column would also match a
        // longer number that begins with the same digits.
        EXPECT_NE(run.out.find("@screen 12 " + std::to_string(c.cursor_column) + "\n"), std::string::npos)
            << c.keys << ": the cursor after the text";
    }
}

TEST(DateScreen, EscInEitherFieldReturnsToTheMenu) {
    // A run without keys gives the menu as it first appears, and each way out has to reproduce
    // that whole dump.
    const std::string menu = run_headless("").out;
    EXPECT_EQ(run_headless("D12-25{ESC}").out, menu);
    EXPECT_EQ(run_headless("D12-25-86{ENTER}1-1{ESC}").out, menu);
    EXPECT_EQ(run_headless("D12-25-86{ENTER}1-1-87{ENTER}{ESC}").out, menu);
}

TEST(DateScreen, RefusedDateAsksForTheSameFieldAgain) {
    // The second date refused: the first stays, the second is asked again.
    const HeadlessRun run = run_headless("D12-31-86{ENTER}2-29-87{ENTER}1-1-87{ENTER}");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dump_text(run.out, 16, 0, 79), "Actual number of days between:       1");
    // The keys end with the refused date, so the final dump shows the screen after the error has
    // gone and the prompt has returned.
    const HeadlessRun again = run_headless("D12-31-86{ENTER}2-29-87{ENTER}");
    EXPECT_EQ(dump_text(again.out, 23, 0, 79), "Enter the later date, then press ENTER.");
    EXPECT_EQ(text_at(again.out, 14, 35, 45), "           ") << "the field is empty again";
    EXPECT_NE(again.out.find("@screen 14 35\n"), std::string::npos);
}

// A fake host that types keys and takes a screen dump at given ticks of
// the clock, that is while the program waits on it.
class ClockHost : public FakeHost {
public:
    // Works from inside the program's own clock readings, so keys can arrive and the screen can be
    // dumped in the middle of a wait. Both ticks are compared for equality: a value the clock
    // never shows has no effect. At the same tick the typing comes first.
    std::uint32_t tick_count() override {
        const std::uint32_t t = FakeHost::tick_count();
        if (t == type_at) type_text(typed);
        if (t == dump_at && pc != nullptr) dump = host::screen_dump(*pc, true);
        return t;
    }
    // Remembers the machine last shown, for the dump in tick_count. The pointer is not owned, and
    // the machine must still exist whenever the clock is read.
    void refresh(const VirtualPC& shown) override { pc = &shown; }

    std::uint32_t type_at = 0, dump_at = 0;
    std::string typed, dump;
    const VirtualPC* pc = nullptr;
};

struct DateRig {
    // Members are built in the order they are declared: the host before the machine that takes it,
    // the machine before the screen and keys that refer to it. Moving a member would hand out
    // something not yet built.
    DateRig() : pc(std::make_unique<VirtualPC>(host, MachineConfig{})), screen(*pc), keys(*pc) {}
    ClockHost host;
    std::unique_ptr<VirtualPC> pc;
    Screen screen;
    KeyRing keys;
};

TEST(DateScreen, ErrorWaitsFor54TicksAndKeepsKeysTypedMeanwhile) {
    DateRig rig;
    rig.host.type_text("13-1-87\r");
    rig.host.type_at = 10;  // during the wait: the next first date and a second one
    rig.host.typed = "12-31-86\r1-1-87\r";
    // Tick 30 falls after the keys typed at tick 10 and before the wait ends at 55, so the dump
    // shows the message still standing with keys waiting.
    rig.host.dump_at = 30;
    // No ESC is among the keys; the call is expected to come back when the host has none left.
    run_date_calculations(rig.screen, rig.keys);
    EXPECT_EQ(rig.host.ticks, 55u) << "one reading, then 54 changes";
    EXPECT_TRUE(rig.host.ran_out) << "every key typed during the wait was read";
    EXPECT_GOLDEN("dates_error.txt", "@tick 30\n" + rig.host.dump);
    auto cell = [&](int row, int column) {
        return static_cast<char>(rig.screen.read_cell({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column)}).character);
    };
    // 12-31-86 to 1-1-87 is one day, and a short count has its last digit in column 42.
    EXPECT_EQ(cell(16, 42), '1') << "the dates typed during the wait gave their result";
}

TEST(DateScreen, EveryRefusedFormGivesTheError) {
    for (const char* text : {"12--25-86", "12-25", "13-1-87", "0-5-87", "5-32-87", "5-257-87", "2-29-1900"}) {
        DateRig rig;
        rig.host.type_text(std::string(text) + "\r");
        // Tick 2 is early in the wait, so the message must be on the screen almost from its start.
        rig.host.dump_at = 2;
        run_date_calculations(rig.screen, rig.keys);
        // The line break in the pattern means nothing may follow the message on its row.
        EXPECT_NE(rig.host.dump.find("                 Can not interpret this date. Please re-enter.\n"), std::string::npos)
            << text;
        EXPECT_EQ(rig.host.ticks, 55u) << text;
    }
}

}  // namespace
}  // namespace fincalc::test
