// The schedule tables: start values, one row at a time, the screen pages
// with their paging keys, and the printed table.
#include "worksheets/tvm/schedule.h"

#include <cstring>

#include "numeric/half.h"
#include "shell/cp437.h"
#include "shell/number_field.h"
#include "shell/printer.h"
#include "worksheets/framework/table_pages.h"

namespace fincalc {

namespace {

// The gaps between the words are the number fields that write_title fills, at columns 8 to 19, 23
// to 28, 35 to 39 and from 58 on. Rewording a title moves its gaps, so the column limits in
// write_title have to move with them.
constexpr auto kBorrowTitle = CP437_TEXT("Borrow $             at       % for      years, payment is");
constexpr auto kLeaseTitle = CP437_TEXT("Lease  $             at       % for      years, payment is");
constexpr auto kInvestTitle = CP437_TEXT("Invest $             at       % for      years, producing $");
constexpr auto kVariableCost = CP437_TEXT("Variable cost:");
// The left limit of the title's last number.
constexpr std::uint8_t kTitleLastLeftLimit = 58;
constexpr auto kCutNote = CP437_TEXT("The table ends after 65,535 rows.");
static_assert(schedule_row_limit == 65535, "the note names the longest table");

constexpr auto kAmortizationHeading1 =
    CP437_TEXT("Payment     Beginning    Principal        Interest     Cumulative ");
constexpr auto kAmortizationHeading2 =
    CP437_TEXT("Number       Balance      Amount           Amount       Interest");
constexpr auto kDepositsHeading1 = CP437_TEXT("Deposit     Beginning    Interest     Cumulative ");
constexpr auto kPeriodsHeading1 = CP437_TEXT("Period      Beginning    Interest     Cumulative ");
constexpr auto kEarnedHeading2 = CP437_TEXT("Number       Balance      Earned       Interest");
constexpr auto kBreakEvenHeading1 = CP437_TEXT("   Unit      Number to Sell");
constexpr auto kBreakEvenHeading2 = CP437_TEXT("Sales Price  to Break Even");

// The columns' titles, both heading lines of each column in one, for the
// copy of a printed table.
constexpr std::string_view kAmortizationColumns[] = {"Payment Number", "Beginning Balance", "Principal Amount",
                                                     "Interest Amount", "Cumulative Interest"};
constexpr std::string_view kDepositsColumns[] = {"Deposit Number", "Beginning Balance", "Interest Earned",
                                                 "Cumulative Interest"};
constexpr std::string_view kPeriodsColumns[] = {"Period Number", "Beginning Balance", "Interest Earned",
                                                "Cumulative Interest"};
constexpr std::string_view kBreakEvenColumns[] = {"Unit Sales Price", "Number to Sell to Break Even",
                                                  "Unit Sales Price", "Number to Sell to Break Even"};

constexpr std::uint8_t kFormFeed = 0x0C;
constexpr std::uint8_t kEscape = 0x1B;

constexpr Real40 kTen = Real40::from_bytes(0x00, 0x20, 0x00, 0x00, 0x84);

// Zero is ruled out first, so a zero that carries a sign bit does not count as below zero.
bool below_zero(const Real40& x) { return !x.is_zero() && x.is_negative(); }

// Leasing and real estate share the loan's arithmetic and columns; write_title looks at the
// function number again to give leasing its own words.
ScheduleKind kind_of(std::uint8_t function_number) {
    switch (function_number) {
    case function::savings: return ScheduleKind::deposits;
    case function::simple_interest: return ScheduleKind::periods;
    case function::break_even: return ScheduleKind::break_even;
    default: return ScheduleKind::amortization;  // loan, leasing, real estate
    }
}

// The table as the pager pages it.
class ScheduleTablePages final : public PagedTable {
public:
    // Only a reference is kept, so the table must outlive the pager's view of it.
    explicit ScheduleTablePages(ScheduleTable& table) : table_(table) {}
    void start() override { table_.start(); }
    void next_row(bool show, int row) override { table_.next_row(show, row); }
    bool ended() const override { return table_.ended(); }
    int rows_made() const override { return table_.line_counter(); }

private:
    ScheduleTable& table_;
};

}  // namespace

ScheduleTable::ScheduleTable(Worksheets& ws)
    : ws_(ws), v_(ws.variables), kind_(kind_of(ws.calculator.function_number)), lines_{0, 1, 2, 3, 4, 5} {
    if (ws.calculator.function_number == function::real_estate) lines_ = {11, 12, 13, 14, 15, -1};
    if (kind_ == ScheduleKind::periods) lines_.final_amount = 4;  // the amount accrued
    precise_ = ws.power_registers().mode == NumberMode::precise;
}

template <class ClosedForm>
Real40 ScheduleTable::rounded(const Ball<2>& running, ClosedForm closed_form) const {
    Rounded r;
    if (precise_detail::settle<2>(running, r)) return r.value;
    return formula_value(closed_form);
}

void ScheduleTable::start_exact() {
    using namespace schedule_slot;
    const Real40 a = v_[lines_.amount], b = v_[lines_.rate], c = v_[lines_.periods_per_year];
    rows_ = 0;
    cumulative_ = Ball<2>{};
    if (kind_ == ScheduleKind::break_even) {
        // the first price B + C / 10
        v_[row_number] = formula_value([&]<int N>() { return ball<N>(b) + ball<N>(c) / ball<N>(10); });
        return;
    }
    // The last row: the first whole k with k >= C * D, found once.
    const Real40 d = v_[lines_.years];
    last_row_ = 0;
    const Real40 term = formula_value([&]<int N>() { return ball<N>(c) * ball<N>(d); });
    const std::int64_t order = real40_order(term);
    if (order <= 0) {
        last_row_ = 1;  // a term of zero rows or less ends after the first
    } else if (term.exponent() < 128 + 40) {
        std::int64_t k = 1;
        if (term.exponent() > 128) k = static_cast<std::int64_t>(term.mantissa() >> (160 - term.exponent())) + 1;
        auto reached = [&](std::int64_t j) {
            return formula_sign([&]<int N>() { return ball<N>(j) - ball<N>(c) * ball<N>(d); }) >= 0;
        };
        while (k > 1 && reached(k - 1)) --k;
        while (!reached(k)) ++k;
        last_row_ = k;
    }
    rate_ = ball<2>(b) / ball<2>(100) / ball<2>(c);
    balance_ = ball<2>(a);
    if (kind_ == ScheduleKind::deposits) {
        const Real40 e = v_[lines_.payment];
        balance_ = balance_ + ball<2>(e);  // the first deposit, exactly
        v_[balance] = formula_value([&]<int N>() { return ball<N>(a) + ball<N>(e); });
    }
}

void ScheduleTable::compute_exact_row() {
    using namespace schedule_slot;
    const Real40 a = v_[lines_.amount], b = v_[lines_.rate], c = v_[lines_.periods_per_year];
    const Real40 paid = signed_payment_;
    const Real40 deposit = kind_ == ScheduleKind::deposits ? v_[lines_.payment] : k::zero;
    const std::int64_t k = ++rows_;
    // The balance after j rows, in closed form: S (1 + i)^j - E' ((1 + i)^j - 1) / i,
    // S - j E' at a zero rate, S the starting balance.
    auto balance_after = [&]<int N>(std::int64_t j) {
        const Ball<N> start = ball<N>(a) + ball<N>(deposit);
        if (b.is_zero()) return start - ball<N>(j) * ball<N>(paid);
        const Ball<N> i = ball<N>(b) / ball<N>(100) / ball<N>(c);
        const Ball<N> w = compound(i, ball<N>(j));
        return start * w - ball<N>(paid) * ((w - ball<N>(1)) / i);
    };
    switch (kind_) {
    case ScheduleKind::amortization:
    case ScheduleKind::deposits: {
        if (k == 1) {
            // E' 100 C - S B, of Real40 products, is worked exactly.
            interest_only_ = !b.is_zero() && formula_sign([&]<int N>() {
                                 return ball<N>(paid) * ball<N>(100) * ball<N>(c) -
                                        (ball<N>(a) + ball<N>(deposit)) * ball<N>(b);
                             }) == 0;
        }
        if (interest_only_) {
            // The interest S i every row, no principal, the balance S, and
            // k S i of interest up to row k.
            auto interest_of = [&]<int N>() {
                return (ball<N>(a) + ball<N>(deposit)) * ball<N>(b) / ball<N>(100) / ball<N>(c);
            };
            if (k == 1) v_[interest] = formula_value(interest_of);
            v_[principal] = k::zero;
            v_[balance] = formula_value([&]<int N>() { return ball<N>(a) + ball<N>(deposit); });
            v_[cumulative] = formula_value([&]<int N>() { return ball<N>(k) * interest_of.template operator()<N>(); });
            break;
        }
        const Ball<2> row_interest = balance_ * rate_;
        const Ball<2> row_principal = ball<2>(paid) - row_interest;
        balance_ = balance_ - row_principal;
        cumulative_ = cumulative_ + row_interest;
        auto interest_of = [&]<int N>() {
            return balance_after.template operator()<N>(k - 1) * (ball<N>(b) / ball<N>(100) / ball<N>(c));
        };
        v_[interest] = rounded(row_interest, interest_of);
        v_[principal] = rounded(row_principal, [&]<int N>() { return ball<N>(paid) - interest_of.template operator()<N>(); });
        v_[balance] = rounded(balance_, [&]<int N>() { return balance_after.template operator()<N>(k); });
        // the interest up to row k: k E' less the principal repaid, S - B_k
        v_[cumulative] = rounded(cumulative_, [&]<int N>() {
            return ball<N>(k) * ball<N>(paid) - (ball<N>(a) + ball<N>(deposit)) + balance_after.template operator()<N>(k);
        });
        break;
    }
    case ScheduleKind::periods: {
        // A i every period; the balance A + k A i
        auto interest_of = [&]<int N>() { return ball<N>(a) * ball<N>(b) / ball<N>(100) / ball<N>(c); };
        v_[interest] = formula_value(interest_of);
        v_[balance] = formula_value([&]<int N>() { return ball<N>(a) + ball<N>(k) * interest_of.template operator()<N>(); });
        v_[cumulative] = formula_value([&]<int N>() { return ball<N>(k) * interest_of.template operator()<N>(); });
        break;
    }
    case ScheduleKind::break_even: {
        // price k: B + k C / 10; A / (price - B) and A / (price - B / 2)
        v_[interest] = formula_value([&]<int N>() { return ball<N>(a) / (ball<N>(k) * ball<N>(c) / ball<N>(10)); });
        v_[principal] = formula_value([&]<int N>() {
            return ball<N>(a) / (ball<N>(b) / ball<N>(2) + ball<N>(k) * ball<N>(c) / ball<N>(10));
        });
        break;
    }
    }
}

// The last row: its number has reached n = C * D, or (break-even) its price
// 10 C, or the balance is below zero; all exactly.
bool ScheduleTable::exact_end() const {
    const Real40 b = v_[lines_.rate], c = v_[lines_.periods_per_year];
    const std::int64_t k = rows_;
    if (kind_ == ScheduleKind::break_even) {
        // B + k C / 10 >= 10 C
        return formula_sign([&]<int N>() {
                   return ball<N>(b) + ball<N>(k) * ball<N>(c) / ball<N>(10) - ball<N>(10) * ball<N>(c);
               }) >= 0;
    }
    if (last_row_ != 0 && k >= last_row_) return true;
    return below_zero(v_[schedule_slot::balance]);
}

void ScheduleTable::show_value(const Real40& value, int row, int right_end, int left_limit, int places) {
    show_number_in_field(ws_.screen, value, row, right_end, left_limit, places, ws_.calculator.lasting.number_base,
                         ws_.calculator.function_number, ws_.calculator.number_mode);
}

void ScheduleTable::start() {
    using namespace schedule_slot;
    const Real40& a = v_[lines_.amount];
    const Real40& b = v_[lines_.rate];
    const Real40& c = v_[lines_.periods_per_year];
    line_counter_ = 0;
    ended_ = false;
    cut_ = false;
    v_[interest] = k::zero;
    v_[principal] = k::zero;
    v_[cumulative] = k::zero;
    if (precise_) start_exact();
    if (kind_ == ScheduleKind::break_even) {
        divide(c, kTen, v_[periodic_rate]);            // the price step s = C / 10
        if (!precise_) add(b, v_[periodic_rate], v_[row_number]);  // the first price B + s
        multiply(kTen, c, v_[end]);                   // up to 10 * C
        v_[balance] = k::zero;
        return;
    }
    divide_by_100(b, v_[periodic_rate]);
    divide(v_[periodic_rate], c, v_[periodic_rate]);
    // E' as the rate factors give it: the payment, paid in for savings.
    signed_payment_ = v_[lines_.payment];
    if (kind_ == ScheduleKind::deposits) negate(signed_payment_);
    if (!precise_) {
        v_[balance] = a;
        if (kind_ == ScheduleKind::deposits) add(a, v_[lines_.payment], v_[balance]);  // the first deposit
    } else if (kind_ != ScheduleKind::deposits) {
        v_[balance] = a;
    }
    v_[row_number] = k::one;
    multiply(c, v_[lines_.years], v_[end]);
}

// Works out one row in the working slots and moves the balance on to the next row. The caller
// advances the row number or price, which is still the current one here.
void ScheduleTable::compute_row() {
    using namespace schedule_slot;
    switch (kind_) {
    case ScheduleKind::amortization:
    case ScheduleKind::deposits:
        // Interest comes first because it rests on the balance before this row's payment. A loan
        // of 1000 at 0.01 with payment 100 gives interest 10, principal 90 and balance 910. For
        // savings the negative payment makes the balance grow: 1000 plus a first deposit of 100
        // gives interest 11, principal -111 and balance 1211, which includes the next deposit.
        multiply(v_[balance], v_[periodic_rate], v_[interest]);
        subtract(signed_payment_, v_[interest], v_[principal]);
        subtract(v_[balance], v_[principal], v_[balance]);
        add(v_[cumulative], v_[interest], v_[cumulative]);
        break;
    case ScheduleKind::periods:
        // Simple interest is taken on the original amount, not the balance, so each row earns the
        // same and nothing compounds.
        multiply(v_[lines_.amount], v_[periodic_rate], v_[interest]);
        add(v_[balance], v_[interest], v_[balance]);
        add(v_[cumulative], v_[interest], v_[cumulative]);
        break;
    case ScheduleKind::break_even: {
        const Real40& a = v_[lines_.amount];
        const Real40& b = v_[lines_.rate];
        Real40 d;
        // The left number uses the full variable cost, the right one half of it. With A = 1000, B
        // = 20 and price 25 they are 1000 / 5 = 200 and 1000 / 15 = 66.67.
        subtract(v_[row_number], b, d);
        divide(a, d, v_[interest]);
        subtract(v_[row_number], half(b), d);
        divide(a, d, v_[principal]);
        break;
    }
    }
}

void ScheduleTable::next_row(bool show, int row) {
    using namespace schedule_slot;
    ++line_counter_;
    if (ended_) return;
    if (cut_) {
        // The line after the last row of a table cut short says so.
        if (show) ws_.screen.write_text({static_cast<std::uint8_t>(row), 2}, kCutNote, attr::label);
        ended_ = true;
        return;
    }

    const bool break_even = kind_ == ScheduleKind::break_even;
    // A row that starts with a negative balance shows nothing.
    const bool shown = show && (break_even || !below_zero(v_[balance]));
    if (shown) {
        if (break_even) {
            show_value(v_[row_number], row, 12, 1, 2);
        } else {
            show_value(v_[row_number], row, 6, 0, 0);
            show_value(v_[balance], row, 21, 9, 2);
        }
    }
    if (precise_)
        compute_exact_row();
    else
        compute_row();
    if (shown) {
        switch (kind_) {
        case ScheduleKind::amortization:
            show_value(v_[principal].magnitude(), row, 34, 22, 2);
            show_value(v_[interest], row, 51, 39, 2);
            show_value(v_[cumulative], row, 66, 54, 2);
            break;
        case ScheduleKind::deposits:
        case ScheduleKind::periods:
            show_value(v_[interest], row, 34, 22, 2);
            show_value(v_[cumulative], row, 49, 37, 2);
            break;
        case ScheduleKind::break_even:
            show_value(v_[interest], row, 26, 14, 2);
            show_value(v_[row_number], row, 52, 41, 2);
            show_value(v_[principal], row, 66, 54, 2);
            break;
        }
    }

    // The last row: its number (or price) has reached the end, or the balance
    // has gone below zero. A table that reaches its longest before either is
    // cut there, and its note follows as one more line.
    if (precise_)
        ended_ = exact_end();
    else
        ended_ = compare(v_[row_number], v_[end]) >= 0 || (!break_even && below_zero(v_[balance]));
    cut_ = !ended_ && line_counter_ >= schedule_row_limit;
    if (precise_ && break_even) {
        const Real40 b = v_[lines_.rate], c = v_[lines_.periods_per_year];
        const std::int64_t next = rows_ + 1;
        v_[row_number] = formula_value([&]<int N>() { return ball<N>(b) + ball<N>(next) * ball<N>(c) / ball<N>(10); });
    } else if (break_even) {
        add(v_[row_number], v_[periodic_rate], v_[row_number]);
    } else {
        add(v_[row_number], k::one, v_[row_number]);
    }
}

// The words go out before the numbers, because the blanks inside the title would otherwise wipe
// the fields.
void ScheduleTable::write_title() {
    Screen& screen = ws_.screen;
    if (kind_ == ScheduleKind::break_even) {
        screen.write_text({0, 0}, kVariableCost, attr::label);
        show_value(v_[lines_.rate], 0, 22, 14, 2);
        screen.write_text({0, 40}, kVariableCost, attr::label);
        show_value(half(v_[lines_.rate]), 0, 62, 54, 2);
        return;
    }
    const char* title = kind_ != ScheduleKind::amortization ? kInvestTitle.c_str()
                        : ws_.calculator.function_number == function::leasing ? kLeaseTitle.c_str()
                                                                               : kBorrowTitle.c_str();
    screen.write_text({0, 0}, title, attr::label);
    // For savings the first number is the regular deposit, not the amount already on deposit.
    const int amount = kind_ == ScheduleKind::deposits ? lines_.payment : lines_.amount;
    const int last = kind_ == ScheduleKind::amortization ? lines_.payment : lines_.final_amount;
    show_value(v_[amount], 0, 19, 8, 2);
    show_value(v_[lines_.rate], 0, 28, 23, 2);
    show_value(v_[lines_.years], 0, 39, 35, 1);
    show_value(v_[last], 0, 68, kTitleLastLeftLimit, 2);
    // A field is blanked from its left limit, and the last field's left limit
    // is the column of the "Invest $" title's last "$": the title's words
    // from there on are written again (the "Borrow $" and "Lease  $" titles
    // end before it).
    if (std::strlen(title) > kTitleLastLeftLimit)
        screen.write_text({0, kTitleLastLeftLimit}, title + kTitleLastLeftLimit, attr::label);
}

std::span<const std::string_view> ScheduleTable::column_titles() const {
    switch (kind_) {
    case ScheduleKind::amortization: return kAmortizationColumns;
    case ScheduleKind::deposits: return kDepositsColumns;
    case ScheduleKind::periods: return kPeriodsColumns;
    case ScheduleKind::break_even: return kBreakEvenColumns;
    }
    return {};
}

void ScheduleTable::write_heading(int line) {
    Screen& screen = ws_.screen;
    const auto row = static_cast<std::uint8_t>(line);
    const char* text = nullptr;
    switch (kind_) {
    case ScheduleKind::amortization: text = line == 1 ? kAmortizationHeading1 : kAmortizationHeading2; break;
    case ScheduleKind::deposits: text = line == 1 ? kDepositsHeading1 : kEarnedHeading2; break;
    case ScheduleKind::periods: text = line == 1 ? kPeriodsHeading1 : kEarnedHeading2; break;
    case ScheduleKind::break_even:
        text = line == 1 ? kBreakEvenHeading1 : kBreakEvenHeading2;
        // The break-even table is two tables side by side, so the same heading is written at
        // column 42 and again at column 2 below.
        screen.write_text({row, 42}, text, attr::label);
        break;
    }
    screen.write_text({row, 2}, text, attr::label);
}

void show_schedule_table(Worksheets& ws) {
    Screen& screen = ws.screen;
    ScheduleTable table(ws);

    screen.clear_window({0, 0}, {23, 79}, attr::cleared);
    table.start();
    table.write_title();
    table.write_heading(1);
    table.write_heading(2);
    draw_paging_boxes(screen, {0, 5, 15, 20});
    ScheduleTablePages pages(table);
    show_table_pages(screen, ws.keys, pages);
}

namespace {

// The pages of a started print job, until the end of the table, ESC or a
// failed byte.
void print_pages(ScheduleTable& table, Printer& printer, KeyRing& keys) {
    for (;;) {
        table.write_title();
        if (!printer.print_line()) return;
        for (int line = 1; line <= 2; ++line) {
            table.write_heading(line);
            if (!printer.print_line()) return;
        }
        for (int r = 0; r < schedule_printed_rows; ++r) {
            table.next_row(true, 0);
            if (!printer.print_table_row()) return;
            if (table.ended()) return;
            if (keys.key_waiting() && key::character(keys.read_key()) == kEscape) return;
        }
        if (!printer.send_byte(kFormFeed)) return;
    }
}

}  // namespace

void print_schedule_table(Worksheets& ws) {
    Printer& printer = ws.calculator.printer();
    if (!printer.begin_printing(PrintJob::schedule_table)) return;
    ScheduleTable table(ws);
    table.start();
    printer.begin_table_copy(table.column_titles());
    print_pages(table, printer, ws.keys);
    printer.end_printing();
}

}  // namespace fincalc
