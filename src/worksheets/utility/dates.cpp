// The date calculations screen (menu letter D).
#include "worksheets/utility/dates.h"

#include "shell/cp437.h"
#include "worksheets/framework/utility_frame.h"

namespace fincalc {

namespace {

inline constexpr auto title = CP437_TEXT("Compute the number of days between two calendar dates.");
inline constexpr auto first_prompt = CP437_TEXT("Enter the earlier date, then press ENTER.");
inline constexpr auto second_prompt = CP437_TEXT(" Enter the later date, then press ENTER. ");
inline constexpr auto first_label = CP437_TEXT("First  Date (MONTH-DAY-YEAR):");
inline constexpr auto second_label = CP437_TEXT("Second Date (MONTH-DAY-YEAR):");
inline constexpr auto actual_label = CP437_TEXT("Actual number of days between:");
inline constexpr auto label_30_360 = CP437_TEXT("30/360 number of days between:");
inline constexpr auto date_error = CP437_TEXT("Can not interpret this date. Please re-enter.");

constexpr std::uint8_t date_field_column = 35, date_field_width = 10;
constexpr std::uint8_t prompt_row = 23;
// The counts end in this column; one of nine characters or more (a million
// days) starts right of its label instead and runs on to the right.
constexpr int count_last_column = 42, count_first_column = 35;
// About three seconds of the 18.2 ticks a second.
constexpr int error_wait_ticks = 54;

constexpr std::uint8_t month_lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A run of decimal digits at text and the one separator after it (not the
// NUL that ends the text). false when no digit stands at text or the value
// does not fit 16 bits.
bool read_number(const char*& text, std::uint16_t& value, int& digits) {
    if (*text < '0' || *text > '9') return false;
    std::uint32_t v = 0;
    digits = 0;
    for (; *text >= '0' && *text <= '9'; ++text, ++digits)
        if (v <= 0xFFFF) v = v * 10 + static_cast<std::uint32_t>(*text - '0');
    if (*text != '\0') ++text;
    if (v > 0xFFFF) return false;
    value = static_cast<std::uint16_t>(v);
    return true;
}

// The later of two dates by year, month, then day.
bool is_later(const DateRecord& a, const DateRecord& b) {
    if (a.year != b.year) return a.year > b.year;
    if (a.month != b.month) return a.month > b.month;
    return a.day > b.day;
}

}  // namespace

int days_in_month(int month, unsigned year) {
    return month == 2 && is_leap_year(year) ? 29 : month_lengths[month - 1];
}

bool parse_date(const char* text, DateRecord& date) {
    std::uint16_t month = 0, day = 0, year = 0;
    int digits = 0;
    if (!read_number(text, month, digits) || !read_number(text, day, digits) || !read_number(text, year, digits))
        return false;
    if (digits <= 2) year = static_cast<std::uint16_t>(year + (year < 69 ? 2000 : 1900));
    if (month < 1 || month > 12 || day > days_in_month(month, year)) return false;
    date.month = static_cast<std::uint8_t>(month);
    date.day = static_cast<std::uint8_t>(day);
    date.year = year;
    date.actual_day_number = actual_day_number(date);
    date.day_number_30_360 = day_number_30_360(date, date.day);
    return true;
}

std::uint32_t actual_day_number(const DateRecord& date) {
    // The year counts from March, so that a leap day ends its year: January
    // and February belong to the year before. Shifted by 400 years (a whole
    // Gregorian cycle) it is never negative, also for year 0.
    const std::uint32_t y = date.year, m = date.month;
    const std::uint32_t march_year = y + 400 - (m <= 2 ? 1 : 0);
    // 31 days a month, less what February and the 30-day months lack.
    const std::uint32_t short_days = m <= 2 ? 0 : (4 * m + 23) / 10;
    return 365 * y + 31 * (m - 1) + date.day + march_year / 4 - march_year / 100 + march_year / 400 - short_days;
}

std::uint32_t day_number_30_360(const DateRecord& date, std::uint8_t earlier_day) {
    const std::uint32_t d = date.day == 31 && earlier_day >= 30 ? 30 : date.day;
    return 360 * std::uint32_t{date.year} + 30 * std::uint32_t{date.month} + d;
}

DayCounts days_between(DateRecord& first, DateRecord& second) {
    if (is_later(first, second)) {
        const DateRecord t = first;
        first = second;
        second = t;
    }
    first.actual_day_number = actual_day_number(first);
    first.day_number_30_360 = day_number_30_360(first, first.day);
    second.actual_day_number = actual_day_number(second);
    second.day_number_30_360 = day_number_30_360(second, first.day);
    return {second.actual_day_number - first.actual_day_number, second.day_number_30_360 - first.day_number_30_360};
}

void count_to_text(std::uint32_t count, CountText& out) {
    // Digits from the right into the end of a scratch buffer, then moved up.
    std::array<char, 14> reversed{};
    int n = 0;
    for (int digits = 0; n == 0 || count != 0; ++digits) {
        if (digits != 0 && digits % 3 == 0) reversed[static_cast<std::size_t>(n++)] = ',';
        reversed[static_cast<std::size_t>(n++)] = static_cast<char>('0' + count % 10);
        count /= 10;
    }
    for (int i = 0; i < n; ++i) out.chars[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(n - 1 - i)];
    out.chars[static_cast<std::size_t>(n)] = '\0';
    out.length = n;
}

std::uint16_t line_input(Screen& screen, KeyRing& keys, Position field, std::uint8_t width, LineText& text) {
    if (width > LineText::capacity) width = LineText::capacity;
    screen.clear_window(field, {field.row, static_cast<std::uint8_t>(field.column + width)}, attr::cleared);
    screen.field_position = field;
    screen.field_width = width;
    screen.highlight_field();
    text = LineText{};
    for (;;) {
        screen.set_cursor({field.row, static_cast<std::uint8_t>(field.column + text.length)});
        const std::uint16_t word = keys.read_command_key();
        const std::uint8_t c = key::character(word);
        if (c == 0x0D || c == 0x1B) {
            screen.unhighlight_field();
            screen.hide_cursor();
            return word;
        }
        if (c == 0x08 || c == 0x7F) {
            if (text.length > 0) {
                text.chars[static_cast<std::size_t>(--text.length)] = '\0';
                screen.write_character({field.row, static_cast<std::uint8_t>(field.column + text.length)}, ' ');
            }
        } else if (c >= 0x20 && c < 0x7F && text.length < width) {
            // Printable ASCII only: a date is digits and separators, and the
            // screen shows no other character than its own texts and these.
            screen.write_character({field.row, static_cast<std::uint8_t>(field.column + text.length)}, c);
            text.chars[static_cast<std::size_t>(text.length++)] = static_cast<char>(c);
        }
    }
}

namespace {

// One of the two date fields with its prompt and label.
struct DateStep {
    const char* prompt;
    const char* label;
    std::uint8_t row;
};

class DateScreen {
public:
    DateScreen(Screen& screen, KeyRing& keys) : screen_(screen), keys_(keys) {}

    void run() {
        draw_utility_frame(screen_);
        screen_.write_text({0, 12}, title, attr::label);
        for (;;) {
            if (!ask_date({first_prompt, first_label, 12}, first_)) return;
            if (!ask_date({second_prompt, second_label, 14}, second_)) return;
            show_results();
        }
    }

private:
    // false on ESC.
    bool ask_date(const DateStep& step, DateRecord& date) {
        for (;;) {
            screen_.clear_window({prompt_row, 0}, {prompt_row, 79}, attr::cleared);
            screen_.write_text({prompt_row, 19}, step.prompt, attr::value);
            screen_.write_text({step.row, 5}, step.label, attr::label);
            LineText text;
            const std::uint16_t word = line_input(screen_, keys_, {step.row, date_field_column}, date_field_width, text);
            if (key::character(word) == 0x1B) return false;
            if (parse_date(text.c_str(), date)) return true;
            show_date_error();
        }
    }

    // The message stays for 54 changes of the BIOS tick count. Keys typed
    // meanwhile are gathered into the key ring and read afterwards.
    void show_date_error() {
        screen_.clear_window({prompt_row, 0}, {prompt_row, 79}, attr::cleared);
        screen_.write_text({prompt_row, 17}, date_error, attr::value);
        VirtualPC& pc = screen_.pc();
        auto tick = static_cast<std::uint16_t>(pc.timer_ticks());
        for (int changes = 0; changes < error_wait_ticks;) {
            keys_.poll_keys();
            const auto now = static_cast<std::uint16_t>(pc.timer_ticks());
            if (now != tick) {
                tick = now;
                ++changes;
            }
        }
    }

    void show_results() {
        const DayCounts counts = days_between(first_, second_);
        screen_.clear_window({16, 0}, {18, 79}, attr::cleared);
        screen_.write_text({16, 5}, actual_label, attr::label);
        screen_.write_text({18, 5}, label_30_360, attr::label);
        show_count(16, counts.actual);
        show_count(18, counts.by_30_360);
    }

    void show_count(std::uint8_t row, std::uint32_t count) {
        CountText text;
        count_to_text(count, text);
        int column = count_last_column + 1 - text.length;
        if (column < count_first_column) column = count_first_column;
        screen_.write_text({row, static_cast<std::uint8_t>(column)}, text.c_str(), attr::value);
    }

    Screen& screen_;
    KeyRing& keys_;
    DateRecord first_, second_;
};

}  // namespace

void run_date_calculations(Screen& screen, KeyRing& keys) { DateScreen(screen, keys).run(); }

}  // namespace fincalc
