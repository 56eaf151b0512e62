/*
 * Answers questions about a loan's schedule in two steps. take_schedule_question moves the words
 * it knows out of the arguments into a ScheduleQuestion, and answer_schedule_question fits them to
 * a solved plan. There an Answer settles the extra payments, counts the rows, fixes the range, and
 * hands over to one of three writers: rows picked from the printed table, a schedule computed with
 * extra payments, or one in whole cents. A request that does not fit throws Refused, which both
 * entry points turn into a message.
 */
#include "host/schedule_questions.h"

#include <algorithm>
#include <optional>

#include "host/command_number.h"
#include "host/csv_file.h"
#include "host/shown_text.h"
#include "numeric/convert.h"

namespace fincalc::host {

namespace {

// Not derived from std::exception, so it has to be caught by its own type, as both public
// functions do.
struct Refused {
    std::string message;
};

// A whole number of payments or years, 1 to the longest schedule.
int whole_count(const std::string& argument, std::string_view text) {
    // At most five digits get through, so std::stoi below cannot go out of range. Signs, blanks
    // and decimal points are turned away; leading zeros pass, so 007 is 7.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        throw Refused{quoted_argument(argument) + ": give a whole number from 1 to 65535"};
    const int n = std::stoi(std::string(text));
    // Five digits still reach 99999, so the limit needs its own test. Refusing 0 matters elsewhere
    // too: ScheduleQuestion uses 0 for a number that was not given.
    if (n < 1 || n > amortization_row_limit)
        throw Refused{quoted_argument(argument) + ": give a whole number from 1 to 65535"};
    return n;
}

Real40 amount_of(const std::string& argument, NumberMode mode) {
    const std::string_view text = std::string_view(argument).substr(argument.find('=') + 1);
    CommandNumber number;
    const std::string why = read_command_number(text, number);
    if (!why.empty()) throw Refused{quoted_argument(argument) + ": " + why};
    if (number.negative) throw Refused{quoted_argument(argument) + ": an extra payment is not below zero"};
    return mode == NumberMode::precise ? precise_text_to_number(number.digits.c_str(), 10)
                                       : text_to_number(number.digits.c_str(), 10);
}

// The value shown in a field of a printed line, as the schedule tables
// show their numbers.
void put(std::string& line, const Real40& value, int right_end, int left_limit, int places) {
    FieldLayout f;
    layout_field(value, right_end, left_limit, places, 10, true, f);
    const std::string text = f.overflow ? "Overflow" : f.text.c_str();
    const auto at = static_cast<std::size_t>(f.start_column);
    // replace throws when its start lies past the end of the line, so the line is first filled
    // with blanks up to the field's end.
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// Lays the value out in a wide field ending at column 40 and strips the blanks on its left, so
// totals and messages show numbers in the form of the table columns.
std::string shown_value(const Real40& value, int places = 2) {
    std::string line;
    // A balance worked down to a zero of either sign is 0.
    put(line, value.is_zero() ? k::zero : value, 40, 0, places);
    const std::size_t start = line.find_first_not_of(' ');
    const std::string text = start == std::string::npos ? "" : line.substr(start);
    // A tiny balance below zero is no debt: "0.", not "-0.".
    return text == "-0." ? "0." : text;
}

// Whole cents as a lender writes them: "1,264.14", "0.00".
std::string cents_text(std::int64_t c) {
    const bool negative = c < 0;
    // The sign is dropped in unsigned arithmetic, because negating the lowest std::int64_t as a
    // signed number would overflow.
    const std::uint64_t u = negative ? 0 - static_cast<std::uint64_t>(c) : static_cast<std::uint64_t>(c);
    std::string whole = std::to_string(u / 100);
    // Works from the right, so a comma already put in does not move the places still to come:
    // 1234567 becomes 1234,567 and then 1,234,567. Up to three digits nothing is inserted.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3) whole.insert(static_cast<std::size_t>(at), ",");
    const std::uint64_t fraction = u % 100;
    return (negative ? "-" : "") + whole + "." + (fraction < 10 ? "0" : "") + std::to_string(fraction);
}

// A number of a CSV record: without its thousands separators, as the
// tables' copies write theirs.
std::string csv_number(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ','), text.end());
    return text;
}

// The fields of a CSV record, each a number as the copies write them.
std::string csv_numbers(std::span<const std::string> cells) {
    std::vector<std::string> numbers;
    for (const std::string& c : cells) numbers.push_back(csv_number(c));
    // The views point into the strings of numbers, so they are taken after the last push_back;
    // growth of the vector would leave earlier views dangling.
    const std::vector<std::string_view> fields(numbers.begin(), numbers.end());
    return csv_record(fields);
}

// Right-aligns the text so that its last character stands in column right_end, counted from 0:
// "12." with right_end 6 starts at column 4. A text too long for that starts at column 0 and runs
// past right_end.
void put_text(std::string& line, const std::string& text, int right_end) {
    const auto end = static_cast<std::size_t>(right_end + 1);
    const std::size_t at = text.size() > end ? 0 : end - text.size();
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

void trim(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
}

// A summary line: the label padded with dots, the value ending at column 38.
std::string summary_line(std::string label, const std::string& value, const std::string& note = "") {
    // At least one dot follows the label: "Interest paid" has 13 characters and gets 7 dots, while
    // a label of 20 or more gets one. That leaves columns 20 to 38 for the value.
    label.resize(std::max<std::size_t>(label.size() + 1, 20), '.');
    std::string line = label;
    put_text(line, value, 38);
    if (!note.empty()) line += "  " + note;
    return line + "\n";
}

// The columns of a schedule with its payment: each a right end (the left
// limit 12 columns before it, as the schedule tables keep theirs).
constexpr int kNumberEnd = 6, kBeginningEnd = 21, kPaymentEnd = 34, kPrincipalEnd = 47, kInterestEnd = 60,
              kCumulativeEnd = 74;
constexpr std::string_view kPaymentsHeading1 = "  Payment     Beginning      Payment    Principal     Interest   Cumulative";
constexpr std::string_view kPaymentsHeading2 = "  Number       Balance       Amount       Amount       Amount     Interest";
// The CSV has a seventh column, the ending balance, which the printed rows leave out. The order
// must match the cells built in payments_schedule and cents_schedule.
constexpr std::string_view kPaymentsColumns[] = {"Payment Number", "Beginning Balance", "Payment Amount",
                                                 "Principal Amount", "Interest Amount", "Cumulative Interest",
                                                 "Ending Balance"};

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string line(text.substr(start, end - start));
        // A form feed left at the start would shift the line by one column, and printed_row_number
        // depends on exact columns.
        line.erase(0, line.find_first_not_of('\f') == std::string::npos ? line.size() : line.find_first_not_of('\f'));
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The number of a printed row ("    12." in columns 0-6), or 0.
int printed_row_number(const std::string& line) {
    // The dot in column 6 marks a row; 0 can stand for no row because payments are counted from 1.
    if (line.size() < 7 || line[6] != '.') return 0;
    int n = 0;
    bool digit = false;
    for (int c = 0; c < 6; ++c) {
        const char ch = line[static_cast<std::size_t>(c)];
        if (ch == ' ' && !digit) continue;
        if (ch < '0' || ch > '9') return 0;
        digit = true;
        n = n * 10 + (ch - '0');
    }
    return digit ? n : 0;
}

int cell_row_number(const std::vector<std::string>& cells) {
    if (cells.empty()) return 0;
    std::string n = cells[0];
    if (!n.empty() && n.back() == '.') n.pop_back();
    if (n.empty() || n.size() > 6 || n.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(n);
}

// Answers one question and is used once: run fills extra_, then first_, last_ and ranged_, and the
// writers read them as settled. It keeps references to the question and the plan and a view of the
// command, so these must outlive it.
class Answer {
public:
    Answer(const ScheduleQuestion& q, const AmortizationPlan& plan, std::string_view command, bool csv)
        : q_(q), plan_(plan), command_(command), csv_(csv) {}

    std::string run(std::string_view printed, const TableRows& copy);

private:
    std::string refusal(const std::string& why) const { return std::string(command_) + ": " + why; }
    void resolve_extra();
    // The rows of the schedule asked (with extra payments), counted.
    int schedule_rows() const;
    void resolve_range(int rows);
    std::string range_words() const {
        return "Payments " + std::to_string(first_) + " to " + std::to_string(last_);
    }
    std::string plain_range(const std::vector<std::string>& printed_lines, const TableRows& copy);
    std::string payments_schedule(const std::vector<std::string>& printed_lines);
    std::string cents_schedule(const std::vector<std::string>& printed_lines);

    const ScheduleQuestion& q_;
    const AmortizationPlan& plan_;
    std::string_view command_;
    bool csv_;
    ExtraPayments extra_{};
    // Counted from 1, with both ends included; the range is empty until resolve_range has run.
    int first_ = 1, last_ = 0;
    bool ranged_ = false;
};

// Turns the stored words into extra_. extra= may stand alone, extra-from= needs it, and lump= and
// at= need each other. check_extra then judges the result against the plan.
void Answer::resolve_extra() {
    if (!q_.extra_given) return;
    if (!q_.each.empty()) extra_.each = amount_of(q_.each, plan_.mode);
    if (!q_.each_from.empty()) {
        if (q_.each.empty()) throw Refused{quoted_argument(q_.each_from) + ": goes with extra=AMOUNT"};
        extra_.from = whole_count(q_.each_from, std::string_view(q_.each_from).substr(q_.each_from.find('=') + 1));
    }
    if (!q_.lump.empty() || !q_.at.empty()) {
        if (q_.lump.empty()) throw Refused{quoted_argument(q_.at) + ": goes with lump=AMOUNT"};
        if (q_.at.empty()) throw Refused{quoted_argument(q_.lump) + ": give the payment it goes with (at=P)"};
        extra_.lump = amount_of(q_.lump, plan_.mode);
        extra_.at = whole_count(q_.at, std::string_view(q_.at).substr(q_.at.find('=') + 1));
    }
    const ExtraCheck check = check_extra(plan_, extra_);
    const std::string rows = std::to_string(check.rows);
    switch (check.problem) {
    case ExtraProblem::none: return;
    case ExtraProblem::negative: throw Refused{"an extra payment is not below zero"};
    case ExtraProblem::from_outside:
        throw Refused{quoted_argument(q_.each_from) + ": the schedule has payments 1 to " + rows};
    case ExtraProblem::at_outside:
        // Two cases end here. With check.rows at 360, at=300 is within that count, so the message
        // says the loan was paid off earlier; at=400 gets the range of payments instead.
        throw Refused{quoted_argument(q_.at) + ": the schedule has no payment " + std::to_string(extra_.at) +
                      (extra_.at <= check.rows ? " (the extra payments before it have paid it off)"
                                               : " (it has payments 1 to " + rows + ")")};
    case ExtraProblem::each_too_large:
        throw Refused{quoted_argument(q_.each) + ": more than the balance of " + shown_value(check.balance) +
                      " when it starts"};
    case ExtraProblem::lump_too_large:
        throw Refused{quoted_argument(q_.lump) + ": more than the balance of " + shown_value(check.balance) +
                      " left after payment " + std::to_string(extra_.at)};
    }
}

// The range has to fit the schedule that will be shown. Rounding to cents can change the number of
// rows, so the cents schedule is walked to its end just to count them.
int Answer::schedule_rows() const {
    if (q_.cents) {
        CentsSchedule s(plan_, extra_, q_.rounding);
        CentsRow row;
        int n = 0;
        while (s.next(row)) ++n;
        return n;
    }
    return summarize_schedule(plan_, extra_).rows;
}

void Answer::resolve_range(int rows) {
    last_ = rows;
    if (q_.year != 0) {
        // The payments of a year: whole periods per year only.
        const Real40& c = plan_.periods_per_year;
        std::int64_t per_year = 0;
        // Rounding to cents alone would let 12.001 pass as 1200, so the whole number is converted
        // back and compared with the original; 12.5 gives 1250 and already fails the remainder
        // test. per_year is read only after to_cents has succeeded.
        if (!to_cents(c, CentsRounding::nearest, per_year) || per_year % 100 != 0 || per_year <= 0 ||
            text_to_number(std::to_string(per_year / 100).c_str(), 10) != c)
            throw Refused{quoted_argument(q_.range_argument) + ": year= needs a whole number of periods per year"};
        const std::int64_t n = per_year / 100;
        // With 12 payments a year, year 2 starts at (2 - 1) * 12 + 1 = 13. The product is formed
        // in 64 bits.
        const std::int64_t first = (q_.year - 1) * n + 1;
        // The last year in the message is rounded up, so a part year counts: 30 payments at 12 a
        // year give (30 + 11) / 12 = 3.
        if (first > rows)
            throw Refused{quoted_argument(q_.range_argument) + ": the schedule has " + std::to_string(rows) +
                          " payments, " + std::to_string(n) + " a year: its last year is " +
                          std::to_string((rows + n - 1) / n)};
        first_ = static_cast<int>(first);
        // A part year ends with the schedule: year 3 of 30 payments at 12 a year runs from 25 to
        // 30, not to 36.
        last_ = static_cast<int>(std::min<std::int64_t>(q_.year * n, rows));
        ranged_ = true;
        return;
    }
    if (q_.first == 0 && q_.last == 0) return;
    first_ = q_.first == 0 ? 1 : q_.first;
    last_ = q_.last == 0 ? rows : q_.last;
    ranged_ = true;
    if (last_ < first_) throw Refused{quoted_argument(q_.range_argument) + ": the range ends before it begins"};
    if (last_ > rows || first_ > rows)
        throw Refused{quoted_argument(q_.range_argument) + ": the schedule has payments 1 to " + std::to_string(rows)};
}

std::string Answer::run(std::string_view printed, const TableRows& copy) {
    // The extra payments come first because they can shorten the schedule, and the range has to
    // fit the schedule that remains.
    resolve_extra();
    resolve_range(schedule_rows());
    const std::vector<std::string> lines = split_lines(printed);
    // Cents are tested before the extra payments, as cents_schedule is given extra_ and works them
    // in itself.
    if (q_.cents) return cents_schedule(lines);
    if (extra_.any()) return payments_schedule(lines);
    return plain_range(lines, copy);
}

// Copies the worksheet's own rows instead of computing them again, since neither cents nor extra
// payments change them here. Only the totals come from range_totals.
std::string Answer::plain_range(const std::vector<std::string>& printed_lines, const TableRows& copy) {
    RangeTotals t;
    range_totals(plan_, extra_, first_, last_, t);
    std::string out;
    if (csv_) {
        std::vector<std::string_view> titles(copy.titles.begin(), copy.titles.end());
        out += csv_record(titles);
        for (const auto& cells : copy.rows) {
            const int n = cell_row_number(cells);
            // A row without a number gives 0 and drops out, since first_ is at least 1.
            if (n < first_ || n > last_) continue;
            std::vector<std::string_view> fields(cells.begin(), cells.end());
            out += csv_record(fields);
        }
        const std::string_view totals_titles[] = {"First Payment", "Last Payment", "Payments Made", "Principal Paid",
                                                  "Interest Paid", "Balance After"};
        const std::string totals[] = {std::to_string(first_),  std::to_string(last_),    shown_value(t.payments),
                                      shown_value(t.principal), shown_value(t.interest), shown_value(t.balance)};
        out += "\r\n" + csv_record(totals_titles) + csv_numbers(totals);
        return out;
    }
    for (std::size_t i = 0; i < printed_lines.size() && i < 3; ++i) out += printed_lines[i] + "\n";
    for (const std::string& line : printed_lines) {
        const int n = printed_row_number(line);
        if (n >= first_ && n <= last_) out += line + "\n";
    }
    out += "\n" + range_words() + ":\n";
    out += summary_line("Payments made", shown_value(t.payments));
    out += summary_line("Principal paid", shown_value(t.principal));
    out += summary_line("Interest paid", shown_value(t.interest));
    out += summary_line("Balance after " + std::to_string(last_), shown_value(t.balance));
    return out;
}

// Extra payments change the rows that follow them, so the rows are computed anew; of the printed
// table only the first line, its title, is used.
std::string Answer::payments_schedule(const std::vector<std::string>& printed_lines) {
    std::string out;
    if (csv_) {
        out += csv_record(kPaymentsColumns);
    } else {
        if (!printed_lines.empty()) out += printed_lines[0] + "\n";
        std::string with = "  with";
        if (!extra_.each.is_zero())
            with += " " + shown_value(extra_.each) + " more a payment from payment " + std::to_string(extra_.from);
        if (!extra_.lump.is_zero())
            with += std::string(extra_.each.is_zero() ? "" : ",") + " " + shown_value(extra_.lump) +
                    " more with payment " + std::to_string(extra_.at);
        out += with + "\n" + std::string(kPaymentsHeading1) + "\n" + std::string(kPaymentsHeading2) + "\n";
    }
    AmortizationRows rows(plan_, extra_);
    AmortizationRow row;
    // The rows come in order, so those before first_ are computed and skipped, and the loop can
    // stop at the first one past last_. The summary below does not depend on it.
    while (rows.next(row) && row.number <= last_) {
        if (row.number < first_) continue;
        if (csv_) {
            const std::string cells[] = {std::to_string(row.number) + ".", shown_value(row.beginning),
                                         shown_value(row.payment),          shown_value(row.principal.magnitude()),
                                         shown_value(row.interest),         shown_value(row.cumulative),
                                         shown_value(row.balance)};
            out += csv_numbers(cells);
            continue;
        }
        std::string line;
        put_text(line, std::to_string(row.number) + ".", kNumberEnd);
        // These fields are much narrower than the one in shown_value, so a large value can print
        // as Overflow here and still appear in full in the CSV.
        put(line, row.beginning, kBeginningEnd, kBeginningEnd - 12, 2);
        put(line, row.payment, kPaymentEnd, kPaymentEnd - 12, 2);
        put(line, row.principal.magnitude(), kPrincipalEnd, kPrincipalEnd - 12, 2);
        put(line, row.interest, kInterestEnd, kInterestEnd - 12, 2);
        put(line, row.cumulative, kCumulativeEnd, kCumulativeEnd - 12, 2);
        trim(line);
        out += line + "\n";
    }
    // Compares the whole schedules with and without the extra payments, so from= and to= change
    // the rows shown but not this summary.
    const ExtraEffect e = extra_effect(plan_, extra_);
    if (csv_) {
        const std::string_view titles[] = {"Payments",     "Payments Without Extra", "Last Payment",
                                           "Interest",     "Interest Without Extra", "Interest Saved",
                                           "Balance After"};
        const std::string cells[] = {std::to_string(e.with_extra.rows), std::to_string(e.plain.rows),
                                     shown_value(e.with_extra.last.payment), shown_value(e.with_extra.interest),
                                     shown_value(e.plain.interest), shown_value(e.interest_saved),
                                     shown_value(e.with_extra.last.balance)};
        out += "\r\n" + csv_record(titles) + csv_numbers(cells);
        return out;
    }
    out += "\nWith the extra payments:\n";
    out += summary_line("Payments", std::to_string(e.with_extra.rows),
                        "(" + std::to_string(e.plain.rows) + " without)");
    out += summary_line("Last payment", shown_value(e.with_extra.last.payment));
    out += summary_line("Interest", shown_value(e.with_extra.interest), "(" + shown_value(e.plain.interest) + " without)");
    out += summary_line("Interest saved", shown_value(e.interest_saved));
    out += summary_line("Balance after " + std::to_string(e.with_extra.rows), shown_value(e.with_extra.last.balance));
    return out;
}

std::string Answer::cents_schedule(const std::vector<std::string>& printed_lines) {
    CentsSchedule schedule(plan_, extra_, q_.rounding);
    if (!schedule.ok())
        throw Refused{"--cents: the plan's amounts are beyond a schedule in cents (below 10,000,000,000,000)"};
    std::string out;
    std::int64_t payment = 0;
    // Used only in the heading line; the rows take their payments from the schedule, which was
    // given the same rounding.
    to_cents(plan_.payment, q_.rounding, payment);
    if (csv_) {
        out += csv_record(kPaymentsColumns);
    } else {
        if (!printed_lines.empty()) out += printed_lines[0] + "\n";
        out += "  as lenders round: the payment " + cents_text(payment) +
               (q_.rounding == CentsRounding::up ? " (rounded up)" : " (to the nearest cent)") +
               ", the interest to the cent\n" + std::string(kPaymentsHeading1) + "\n" +
               std::string(kPaymentsHeading2) + "\n";
    }
    CentsRow row;
    std::int64_t principal = 0, interest = 0, paid = 0, balance = 0;
    int rows = 0;
    CentsRow last;
    // Unlike the loop in payments_schedule, this one runs to the very end: last and rows must come
    // from the final row even when it lies past the range, so they are noted before the range
    // test.
    while (schedule.next(row)) {
        rows = row.number;
        last = row;
        if (row.number < first_ || row.number > last_) continue;
        principal += row.principal;
        interest += row.interest;
        paid += row.payment;
        balance = row.balance;
        const std::string cells[] = {std::to_string(row.number) + ".", cents_text(row.beginning),
                                     cents_text(row.payment),          cents_text(row.principal),
                                     cents_text(row.interest),         cents_text(row.cumulative),
                                     cents_text(row.balance)};
        if (csv_) {
            out += csv_numbers(cells);
            continue;
        }
        std::string line;
        const int ends[] = {kNumberEnd, kBeginningEnd, kPaymentEnd, kPrincipalEnd, kInterestEnd, kCumulativeEnd};
        // Six of the seven cells are printed; the ending balance goes to the CSV only and has no
        // place in ends.
        for (int c = 0; c < 6; ++c) put_text(line, cells[c], ends[c]);
        out += line + "\n";
    }
    const std::string first = std::to_string(first_), last_row = std::to_string(last_);
    if (csv_) {
        const std::string_view titles[] = {"First Payment", "Last Payment", "Payments Made", "Principal Paid",
                                           "Interest Paid", "Balance After", "Final Payment"};
        const std::string cells[] = {first,          last_row,           cents_text(paid),        cents_text(principal),
                                     cents_text(interest), cents_text(balance), cents_text(last.payment)};
        out += "\r\n" + csv_record(titles) + csv_numbers(cells);
        return out;
    }
    out += "\n" + range_words() + ":\n";
    out += summary_line("Payments made", cents_text(paid));
    out += summary_line("Principal paid", cents_text(principal));
    out += summary_line("Interest paid", cents_text(interest));
    out += summary_line("Balance after " + last_row, cents_text(balance));
    // The note about the balance ending at 0.00 would mislead under a range that stops earlier, so
    // the text shows this line only when the range reaches the last row.
    if (!ranged_ || last_ == rows)
        out += summary_line("Last payment", cents_text(last.payment), "(trued up: the balance ends at 0.00)");
    return out;
}

}  // namespace

// Sorts the arguments in one pass. args is replaced only at the end, so a bad word leaves it as it
// was, though q may then be partly filled.
std::string take_schedule_question(std::vector<std::string>& args, ScheduleQuestion& q) {
    std::vector<std::string> kept;
    try {
        for (const std::string& a : args) {
            if (a == "--cents" || a == "--cents=nearest" || a == "--cents=up") {
                q.cents = true;
                q.asked = true;
                if (a == "--cents=up") q.rounding = CentsRounding::up;
                continue;
            }
            if (a.rfind("--cents=", 0) == 0) return quoted_argument(a) + ": --cents rounds the payment to the nearest cent, --cents=up rounds it up";
            const std::size_t eq = a.find('=');
            // A word without = gets an empty name, which matches none of the names below, so it is
            // kept for the caller.
            const std::string name = eq == std::string::npos ? "" : a.substr(0, eq);
            const std::string_view value = eq == std::string::npos ? "" : std::string_view(a).substr(eq + 1);
            // Has to be called before the slot is written, while 0 or an empty string still means
            // not given.
            auto once = [&](bool given) {
                if (given) throw Refused{quoted_argument(a) + ": " + name + " is given twice"};
                q.asked = true;
            };
            if (name == "from" || name == "to") {
                int& slot = name == "from" ? q.first : q.last;
                once(slot != 0);
                if (q.year != 0) throw Refused{quoted_argument(a) + ": give year=N or from= and to=, not both"};
                slot = whole_count(a, value);
                q.range_argument = a;
            } else if (name == "year") {
                once(q.year != 0);
                if (q.first != 0 || q.last != 0) throw Refused{quoted_argument(a) + ": give year=N or from= and to=, not both"};
                q.year = whole_count(a, value);
                q.range_argument = a;
            } else if (name == "extra" || name == "extra-from" || name == "lump" || name == "at") {
                // Stores the whole word, name included, so even extra= with nothing after it is
                // not empty and a repeat is noticed. resolve_extra reads the amounts later,
                // because their conversion depends on the plan's number mode.
                std::string& slot = name == "extra" ? q.each : name == "extra-from" ? q.each_from : name == "lump" ? q.lump : q.at;
                once(!slot.empty());
                slot = a;
                q.extra_given = true;
            } else {
                kept.push_back(a);
            }
        }
    } catch (const Refused& r) {
        return r.message;
    }
    args = kept;
    return "";
}

int answer_schedule_question(const ScheduleQuestion& question, const AmortizationPlan& plan, std::string_view command,
                             std::string_view printed, const TableRows& copy, bool csv, std::ostream& out,
                             std::string& refusal) {
    Answer answer(question, plan, command, csv);
    try {
        // run returns the complete text before anything goes to out, so a refusal halfway leaves
        // the stream untouched.
        out << answer.run(printed, copy);
    } catch (const Refused& r) {
        refusal = std::string(command) + ": " + r.message;
        return 2;
    }
    return 0;
}

}  // namespace fincalc::host
