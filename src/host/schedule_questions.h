#pragma once
// The questions fincalc table answers of a loan or a lease beyond its
// schedule table: the rows of a range of payments with their totals
// (from=P1 to=P2, or year=N), the schedule with extra payments (extra=,
// extra-from=, lump= with at=) and the lender's schedule in whole cents
// (--cents, --cents=up).
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "worksheets/tvm/amortization.h"

namespace fincalc::host {

struct ScheduleQuestion {
    bool asked = false;  // any word or option of the question was given
    int first = 0, last = 0;  // the range (0: none)
    int year = 0;             // year=N (0: none)
    std::string range_argument;  // for messages
    bool extra_given = false;
    std::string each, each_from, lump, at;  // the values as given
    std::vector<std::string> extra_arguments;
    bool cents = false;
    CentsRounding rounding = CentsRounding::nearest;
};

// Takes the question's words (NAME=VALUE) and options out of args, leaving
// the others in order. "" or the message of a bad word.
std::string take_schedule_question(std::vector<std::string>& args, ScheduleQuestion& question);

// The rows and cells of a printed table, as the table's copy receives them.
struct TableRows {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
};

// Answers the question of a solved plan: rows and totals on out as text (or
// CSV), after the title and headings of the worksheet's own printed table
// (printed, its text). Returns the exit status: 2, with the message in
// refusal and nothing written, for a range or an extra payment that does
// not fit the plan.
int answer_schedule_question(const ScheduleQuestion& question, const AmortizationPlan& plan,
                             std::string_view command, std::string_view printed, const TableRows& copy, bool csv,
                             std::ostream& out, std::string& refusal);

}  // namespace fincalc::host
