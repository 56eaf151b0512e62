/*
 * Answers three commands on rates and dated cash flows, and lists the rates of return of a grid of
 * flows. A command's words are first split into checked NAME=VALUE pairs, then read as numbers or
 * as flows counted in days from the first date, and then handed to the numeric routines. The
 * results become lines of a CommandResult, from which the printed text is built, so both carry the
 * same figures. Bad input is thrown as a Refusal at the point where it is found, and one wrapper
 * puts the command's name in front of it.
 */
#include "host/answer_commands.h"

#include <algorithm>
#include <optional>

#include "host/command_date.h"
#include "host/command_number.h"
#include "host/shown_text.h"
#include "host/subcommand_args.h"
#include "host/subcommand_options.h"
#include "numeric/convert.h"
#include "worksheets/framework/rates_of_return.h"
#include "worksheets/tvm/rate_conversion.h"

namespace fincalc::host {

namespace {

using Refused = Refusal;

// The decimals of the rates these commands show, and of the amounts.
constexpr int kRatePlaces = 6;
constexpr int kAmountPlaces = 2;
// Days count actual/365: a year is 365 days whatever its length.
constexpr std::uint32_t kDaysPerYear = 365;
// The refusal in dated_flows spells this number out, so change the two together.
constexpr std::size_t kMostFlows = 1000;

// Reads a number typed on the command line. The reader gives a reason when it cannot read the
// text, and an empty reason means that it could. The sign comes back apart from the digits and is
// put in front again before the conversion, which is always in base 10. The mode picks the
// conversion, so that precise work starts from a precisely read number.
Real40 number_of(const std::string& argument, std::string_view text, NumberMode mode) {
    CommandNumber number;
    const std::string why = read_command_number(text, number);
    if (!why.empty()) throw Refused{quoted_argument(argument) + ": " + why};
    const std::string digits = (number.negative ? "-" : "") + number.digits;
    return mode == NumberMode::precise ? precise_text_to_number(digits.c_str(), 10)
                                       : text_to_number(digits.c_str(), 10);
}

std::string shown(const Real40& value, int places) {
    NumberText t;
    number_to_text(value, places, 10, t);
    return t.c_str();
}

// Builds one line of the answer, with its text for people and its plain number for programs. A
// value equal to the largest number of either sign counts as an overflow: the text then says so
// and the number stays empty, so that the limit is not taken for a result.
ResultLine line_of(std::string name, const Real40& value, int places) {
    ResultLine l;
    l.name = std::move(name);
    l.shown = true;
    l.overflow = value == k::largest || value == k::largest_negative;
    l.text = l.overflow ? "Overflow" : shown(value, places);
    l.number = l.overflow ? "" : plain_number(value, places);
    return l;
}

// Days from 1 March of year 0 in the Gregorian calendar, for any date the
// command line takes; differences are the actual days between two dates.
std::int64_t civil_day(std::int64_t y, std::int64_t m, std::int64_t d) {
    // January and February count as the last months of the year before, which puts the leap day at
    // the very end of a year. 29 February 2000 becomes day 365 of year 1999 and gives 730484; 1
    // March 2000 gives 730485, one more.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = y / 400;
    const std::int64_t year_of_era = y - era * 400;
    // Months are numbered from March = 0 to February = 11, and (153 * month + 2) / 5 is the number
    // of days before each: 0 for March, 31 for April, 61 for May. The division must stay an
    // integer one.
    const std::int64_t day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    // Adds a day for each fourth year and takes one back for each hundredth. The leap day of the
    // 400th year needs no term, as it is the last day of the era.
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 400 Gregorian years have 146097 days, which is 400 * 365 + 97 leap days.
    return era * 146097 + day_of_era;
}

// A date as `fincalc solve dates` reads it, as a day number.
std::int64_t day_of(const std::string& argument, std::string_view text) {
    // The reader checks the date and puts it into one order of fields, so the loop below need not
    // know which form was typed.
    std::string screen;
    const std::string why = read_command_date(text, screen);
    if (!why.empty()) throw Refused{quoted_argument(argument) + ": " + quoted_argument(std::string(text)) + ": " + why};
    // screen is MONTH-DAY-YEAR; a year of one or two digits is 1969-2068.
    std::int64_t n[3] = {};
    // The digits are counted as well as read, because the length of the year decides whether a
    // century is added: 69 typed with two digits is not the year 0069.
    std::size_t digits[3] = {};
    std::size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        while (at < screen.size() && screen[at] >= '0' && screen[at] <= '9') {
            n[i] = n[i] * 10 + (screen[at] - '0');
            ++digits[i];
            ++at;
        }
        // Steps over the one character between two fields.
        ++at;
    }
    // 68 becomes 2068 and 69 becomes 1969; a year typed with three digits or more is taken as it
    // stands.
    if (digits[2] <= 2) n[2] += n[2] < 69 ? 2000 : 1900;
    return civil_day(n[2], n[0], n[1]);
}

// The steps of a flow are its days after the first flow, so the first one has 0.
struct DatedFlows {
    std::vector<CashFlow> flows;
};

// flows="DATE:AMOUNT DATE:AMOUNT ...", in order of date; the first date is
// time zero.
DatedFlows dated_flows(const std::string& argument, NumberMode mode) {
    // Takes what follows the first equals sign, where words_of also splits the word.
    const std::string_view text = std::string_view(argument).substr(argument.find('=') + 1);
    DatedFlows out;
    std::int64_t first = 0, previous = 0;
    std::string previous_date;
    for (std::size_t i = 0; i < text.size();) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ';')) ++i;
        std::size_t j = i;
        while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != ';') ++j;
        // Nothing but separators was left, so a trailing space or semicolon makes no empty flow.
        if (j == i) break;
        const std::string item(text.substr(i, j - i));
        i = j;
        // The last colon parts the date from the amount; an earlier one would stay in the date and
        // be judged by the date reader.
        const std::size_t colon = item.rfind(':');
        if (colon == std::string::npos)
            throw Refused{quoted_argument(argument) + ": " + quoted_argument(item) + ": write each flow as DATE:AMOUNT"};
        const std::string date = item.substr(0, colon);
        const std::int64_t day = day_of(argument, date);
        // The first flow sets time zero. Its day has to be known before the difference is taken
        // below.
        if (out.flows.empty()) first = day;
        // Two flows on the same day are accepted; only a step back in time is refused. This order
        // also keeps day - first from going below zero, which the unsigned step could not hold.
        if (!out.flows.empty() && day < previous)
            throw Refused{quoted_argument(argument) + ": " + quoted_argument(date) + " comes before " +
                          quoted_argument(previous_date) + ": give the flows in order of date"};
        // Tested before the flow is added, so exactly 1000 flows still pass and the next one is
        // refused.
        if (out.flows.size() >= kMostFlows) throw Refused{quoted_argument(argument) + ": at most 1000 flows"};
        previous = day;
        previous_date = date;
        const Real40 amount = number_of(argument, std::string_view(item).substr(colon + 1), mode);
        out.flows.push_back({amount, static_cast<std::uint32_t>(day - first)});
    }
    // This also turns away an empty value, and it comes before back() is called, which needs a
    // list that is not empty.
    if (out.flows.size() < 2) throw Refused{quoted_argument(argument) + ": give at least two flows, DATE:AMOUNT each"};
    if (out.flows.back().steps > 0xFFFFFFFFu / 2) throw Refused{quoted_argument(argument) + ": the dates are too far apart"};
    return out;
}

// The NAME=VALUE words of one command and its mode.
struct Words {
    // Stays classic unless --precise is given.
    NumberMode mode = NumberMode::classic;
    std::vector<std::pair<std::string, std::string>> values;  // name, the whole argument
    // Gives the whole argument as typed, or null when the name was not given. The pointer leads
    // into values, so it holds as long as this object lives and the list does not grow.
    const std::string* find(std::string_view name) const {
        for (const auto& [n, a] : values)
            if (n == name) return &a;
        return nullptr;
    }
};

// Splits the command's words into names and values and refuses what does not fit: a word without
// an equals sign, a name not in the list, or a name given twice. The whole argument is kept beside
// the name, so that later refusals can quote what was typed.
Words words_of(const SubcommandArgs& args, std::initializer_list<std::string_view> names) {
    Words w;
    if (output_of(args).precise) w.mode = NumberMode::precise;
    if (args.has(SubOption::solve)) throw Refused{"--solve goes with the worksheets of lines"};
    std::string known;
    // The names allowed, joined by commas for the refusal below.
    for (std::string_view n : names) known += (known.empty() ? "" : ", ") + std::string(n);
    // Word 0 is the command's own name.
    for (std::size_t i = 1; i < args.words.size(); ++i) {
        const std::string& a = args.words[i];
        const std::size_t eq = a.find('=');
        // Only the name is put in lower case, so RATE=5 is found as rate; the value keeps its
        // letters.
        std::string name = eq == std::string::npos ? a : a.substr(0, eq);
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
        if (eq == std::string::npos || std::find(names.begin(), names.end(), name) == names.end())
            throw Refused{quoted_argument(a) + ": give NAME=VALUE with the names " + known};
        if (w.find(name) != nullptr) throw Refused{quoted_argument(a) + ": " + name + " is given twice"};
        w.values.emplace_back(name, a);
    }
    return w;
}

// The view points into the argument, which must outlive it.
std::string_view value_text(const std::string& argument) {
    return std::string_view(argument).substr(argument.find('=') + 1);
}

// The answer's text: each line's label and value, a list's items one a line.
std::string text_of(const CommandResult& r, const std::vector<std::string>& labels) {
    std::string out;
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const ResultLine& l = r.lines[i];
        // Labels go with lines by position; a line beyond the labels shows its own name.
        std::string row = i < labels.size() ? labels[i] : l.name;
        if (l.list) {
            out += row + "\n";
            if (l.items.empty()) out += "  none\n";
            for (const ResultLine& item : l.items) out += "  " + item.text + "\n";
            continue;
        }
        // Pads the label so that the value ends at column 38: a value of 8 characters starts after
        // 30. A label too long for that still gets one space before its value.
        row.resize(std::max<std::size_t>(row.size() + 1, 38 - std::min<std::size_t>(l.text.size(), 37)), ' ');
        out += row + l.text + "\n";
    }
    return out;
}

// --- rates ---

}  // namespace

// Takes one rate in one form and gives it in the others. The periods are needed for a nominal or
// an effective rate and may be left out for a continuous one; without them the lines that depend
// on them may be missing from the answer.
static CommandResult rates_answer(const SubcommandArgs& args, std::string& text) {
    const Words w = words_of(args, {"nominal", "effective", "continuous", "periods"});
    // The loop runs through all three names and counts them, so that two rates given together are
    // refused just like none.
    int given = 0;
    RateForm form = RateForm::nominal;
    const std::string* rate_argument = nullptr;
    std::string given_name;
    for (auto [name, f] : {std::pair{"nominal", RateForm::nominal}, std::pair{"effective", RateForm::effective},
                           std::pair{"continuous", RateForm::continuous}})
        if (const std::string* a = w.find(name)) {
            ++given;
            form = f;
            rate_argument = a;
            given_name = name;
        }
    if (given != 1) throw Refused{"give one of nominal=, effective= and continuous= (with periods= for the first two)"};
    const Real40 rate = number_of(*rate_argument, value_text(*rate_argument), w.mode);
    const std::string* periods_argument = w.find("periods");
    if (periods_argument == nullptr && form != RateForm::continuous)
        throw Refused{quoted_argument(*rate_argument) + ": give the periods a year too (periods=12)"};
    // Stays zero only for a continuous rate without periods, which does not come to the division
    // below.
    Real40 m = k::zero;
    if (periods_argument != nullptr) {
        m = number_of(*periods_argument, value_text(*periods_argument), w.mode);
        if (m.is_zero() || m.is_negative())
            throw Refused{quoted_argument(*periods_argument) + ": the periods a year are above zero"};
    }
    // A rate of a period, or an effective rate, of -100 % or below has no
    // other form.
    Real40 period_rate = rate;
    // The limit applies to the rate of one period: nominal=-1200 with periods=12 is -100 a period
    // and is refused, while nominal=-600 is -50 and passes. An effective rate is compared as it
    // is.
    if (form == RateForm::nominal) divide(rate, m, period_rate);
    if (form != RateForm::continuous && compare(period_rate, text_to_number("-100", 10)) <= 0)
        throw Refused{quoted_argument(*rate_argument) + ": a rate of a period of -100 % or below has no other form"};
    const ConvertedRate c = convert_rate(form, rate, periods_argument != nullptr, m, w.mode);
    CommandResult r;
    r.command = "solve";
    r.worksheet = "rates";
    r.precise = w.mode == NumberMode::precise;
    // Grows in step with r.lines, since text_of pairs the two by position; add a label with each
    // new line.
    std::vector<std::string> labels;
    if (c.with_periods) {
        r.lines.push_back(line_of("periods", m, 4));
        labels.push_back("Periods a year");
        r.lines.push_back(line_of("nominal", c.nominal, kRatePlaces));
        labels.push_back("Nominal rate, %");
        r.lines.push_back(line_of("per-period", c.per_period, kRatePlaces));
        labels.push_back("Rate per period, %");
    }
    r.lines.push_back(line_of("effective", c.effective, kRatePlaces));
    labels.push_back("Effective annual rate, %");
    r.lines.push_back(line_of("continuous", c.continuous, kRatePlaces));
    labels.push_back("Continuous rate, %");
    // What was given is not listed as solved. With effective= and periods=, the solved names are
    // nominal, per-period and continuous.
    for (const ResultLine& l : r.lines)
        if (l.name != "periods" && l.name != given_name) r.solved.push_back(l.name);
    r.diagnose_overflows();
    text = text_of(r, labels);
    return r;
}

// --- xirr and xnpv ---

namespace {

// Makes one list line with an unnamed item for each rate that was worked out. With no rates the
// list stays empty, and text_of prints none for it.
ResultLine rates_line(const RatesOfReturn& found, std::string name) {
    ResultLine l;
    l.name = std::move(name);
    l.list = true;
    l.shown = true;
    for (int i = 0; i < found.worked; ++i) l.items.push_back(line_of("", found.rates[static_cast<std::size_t>(i)], kRatePlaces));
    return l;
}

}  // namespace

static CommandResult xirr_answer(const SubcommandArgs& args, std::string& text) {
    const Words w = words_of(args, {"flows"});
    const std::string* flows_argument = w.find("flows");
    if (flows_argument == nullptr) throw Refused{"give the flows: flows=\"DATE:AMOUNT DATE:AMOUNT ...\""};
    const DatedFlows flows = dated_flows(*flows_argument, w.mode);
    // The steps are days and a year has 365 of them, so a flow 730 days after the first is
    // discounted over two years.
    const CashFlows cash{flows.flows, kDaysPerYear, true};
    const RatesOfReturn found = rates_of_return(cash, whole_range(true), w.mode);
    CommandResult r;
    r.command = "solve";
    r.worksheet = "xirr";
    r.precise = w.mode == NumberMode::precise;
    r.solved = {"rates"};
    r.extra = {{"days", "actual/365"}, {"range", "every rate above -100 % a year"}};
    r.lines.push_back(rates_line(found, "rates"));
    // This case is asked about first, so that flows which are all zero are not reported as having
    // no rate.
    if (found.every_rate)
        r.diagnose(DiagnosticKind::no_value, "rates", "every rate is a rate of return: the flows are all zero");
    else if (found.count == 0)
        r.diagnose(DiagnosticKind::no_value, "rates",
                   "no rate of return above -100 % a year: the flows' net present value is zero at none");
    // The rates found stay in the answer; the diagnostic tells that the list is not complete.
    if (found.more)
        r.diagnose(DiagnosticKind::no_value, "rates",
                   "more rates of return than the " + std::to_string(kMaxRatesOfReturn) + " listed");
    // A single label, as the answer has a single line, the list.
    text = text_of(r, {"Rates of return, % a year (days actual/365, every rate above -100 %), nearest zero first:"});
    return r;
}

static CommandResult xnpv_answer(const SubcommandArgs& args, std::string& text) {
    const Words w = words_of(args, {"rate", "flows"});
    const std::string* rate_argument = w.find("rate");
    const std::string* flows_argument = w.find("flows");
    if (rate_argument == nullptr || flows_argument == nullptr)
        throw Refused{"give rate=PERCENT (a year) and flows=\"DATE:AMOUNT DATE:AMOUNT ...\""};
    const Real40 rate = number_of(*rate_argument, value_text(*rate_argument), w.mode);
    // At -100 % the yearly factor 1 + rate / 100 is zero, and below that it is negative, so no
    // discount can be formed. A rate of -99 still passes.
    if (compare(rate, text_to_number("-100", 10)) <= 0)
        throw Refused{quoted_argument(*rate_argument) + ": a rate of -100 % or below discounts nothing"};
    const DatedFlows flows = dated_flows(*flows_argument, w.mode);
    const CashFlows cash{flows.flows, kDaysPerYear, true};
    CommandResult r;
    r.command = "solve";
    r.worksheet = "xnpv";
    r.precise = w.mode == NumberMode::precise;
    // The rate is shown as a line too but was given, so only npv counts as solved.
    r.solved = {"npv"};
    r.extra = {{"days", "actual/365"}};
    r.lines.push_back(line_of("rate", rate, kRatePlaces));
    r.lines.push_back(line_of("npv", net_present_value(cash, rate, w.mode), kAmountPlaces));
    r.diagnose_overflows();
    text = text_of(r, {"Discount rate, % a year", "Net present value (days actual/365)"});
    return r;
}

std::string answer_commands_help() {
    return "fincalc solve rates nominal=R periods=M (or effective=R periods=M, or continuous=R):\n"
           "  the rate in its other forms, with the rate per period.\n"
           "fincalc solve xirr flows=\"DATE:AMOUNT ...\": every rate of return of dated flows.\n"
           "fincalc solve xnpv rate=R flows=\"DATE:AMOUNT ...\": their net present value.\n"
           "  Dates are YEAR-MONTH-DAY or MONTH-DAY-YEAR; days count actual/365.\n"
           "fincalc table loan|leasing ... from=P1 to=P2 (or year=N), extra=AMOUNT\n"
           "  [extra-from=P], lump=AMOUNT at=P, --cents[=up]: a range of payments with its\n"
           "  totals, extra payments, a lender's schedule in whole cents.\n";
}

namespace {

// The answer, its refusals prefixed with the command.
CommandResult answered(CommandResult (*f)(const SubcommandArgs&, std::string&), const SubcommandArgs& args,
                       std::string& text) {
    try {
        // The three answer functions have the same signature, so one wrapper serves them all.
        return f(args, text);
    } catch (const Refused& r) {
        // A refusal thrown at any depth gets its prefix here, as in "fincalc solve xirr: give the
        // flows: ...". Other exceptions pass through unchanged. The command's name is word 0, so
        // the list of words must not be empty.
        throw Refused{"fincalc solve " + args.words[0] + ": " + r.message};
    }
}

}  // namespace

CommandResult solve_rates(const SubcommandArgs& args, std::string& text) { return answered(rates_answer, args, text); }
CommandResult solve_xirr(const SubcommandArgs& args, std::string& text) { return answered(xirr_answer, args, text); }
CommandResult solve_xnpv(const SubcommandArgs& args, std::string& text) { return answered(xnpv_answer, args, text); }

// A name other than rates and xirr gets the help of xnpv.
void answer_help(std::ostream& out, const std::string& name) {
    if (name == "rates")
        out << "fincalc solve rates nominal=R periods=M | effective=R periods=M | continuous=R [periods=M]\n"
               "  [--precise] [--json] [--value NAME]\n"
               "An annual rate in percent as its nominal rate (compounded M times a year), the\n"
               "rate of one period, the effective annual rate and the continuous rate, from\n"
               "any one of them. Lines: periods, nominal, per-period, effective, continuous.\n";
    else if (name == "xirr")
        out << "fincalc solve xirr flows=\"DATE:AMOUNT DATE:AMOUNT ...\" [--precise] [--json]\n"
               "Every rate of return of the dated flows, in percent a year, nearest zero first:\n"
               "the rates above -100 % at which their net present value is zero, with each\n"
               "flow discounted over its days from the first date / 365 years (actual/365).\n"
               "Dates are YEAR-MONTH-DAY or the date screen's MONTH-DAY-YEAR, in order.\n"
               "When there is none, it says so (status 3). Line: rates (a list).\n";
    else
        out << "fincalc solve xnpv rate=R flows=\"DATE:AMOUNT DATE:AMOUNT ...\" [--precise] [--json]\n"
               "The net present value of the dated flows at R percent a year, each discounted\n"
               "over its days from the first date / 365 years (actual/365). Lines: rate, npv.\n";
}

// Takes the investment as a positive amount and turns it into the outflow at time zero. present
// must have an entry for each cell, as it is read by the same index.
ResultLine irr_rates_line(const Real40& investment, const std::vector<Real40>& cells, const std::vector<bool>& present,
                          NumberMode mode) {
    std::vector<CashFlow> flows;
    // A copy, because negate changes its argument in place.
    Real40 out_of_pocket = investment;
    negate(out_of_pocket);
    // This flow goes in first, so the steps rise from 0.
    flows.push_back({out_of_pocket, 0});
    for (std::size_t k = 0; k < cells.size(); ++k)
        if (present[k]) flows.push_back({cells[k], static_cast<std::uint32_t>(k + 1)});
    // One step to the period, so the rates come out per period and not per year.
    const CashFlows cash{flows, 1, true};
    // The range the grid searches: above -100 % to 100 % a period.
    const RateRange range{whole_range(true).low, k::hundred};
    return rates_line(rates_of_return(cash, range, mode), "rates");
}

}  // namespace fincalc::host
