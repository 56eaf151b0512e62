/*
 * Builds the answer of a run from its saved work in two passes over the sheet's lines. The first
 * converts each line and notes which targets were solved or gave up; the second checks the counts.
 * Search diagnostics are added between the passes and overflows last.
 */
#include "host/worksheet_result.h"

#include <algorithm>

#include "host/shown_text.h"
#include "numeric/real40.h"

namespace fincalc::host {

namespace {

// Matched exactly against line names; a count missing here would get no above-zero check.
constexpr std::string_view kCountLines[] = {"periods", "years", "life", "periods-after", "years-after",
                                            "lease-periods", "lease-years"};

}  // namespace

bool search_gave_up(const Real40& value) { return value == k::largest; }

ResultLine result_line(std::string name, const ShownLine& shown) {
    ResultLine line;
    line.name = std::move(name);
    line.shown = shown.shown;
    line.overflow = shown.overflow;
    line.text = shown.shown ? shown.text.c_str() : "";
    // An overflowing line keeps its text but has an empty number; a hidden line has neither.
    line.number = shown.shown && !shown.overflow ? plain_number(shown.value, shown.places) : "";
    return line;
}

bool is_count_line(const WorksheetLine& line) {
    return std::find(std::begin(kCountLines), std::end(kCountLines), line.name) != std::end(kCountLines);
}

CommandResult worksheet_result(const WorksheetDescription& sheet, SavedWork& work,
                               const std::vector<const WorksheetLine*>& targets, bool precise) {
    CommandResult r;
    r.worksheet = std::string(sheet.name);
    r.precise = precise;
    std::vector<std::string> searched;
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine shown = shown_line(sheet, l, work);
        r.lines.push_back(result_line(std::string(l.name), shown));
        // Targets are compared by address, so they must point into sheet.lines itself, not at
        // copies.
        const bool target = std::find(targets.begin(), targets.end(), &l) != targets.end();
        if (target && shown.shown) r.solved.emplace_back(l.name);
        // A target that gave up is still listed as solved; the diagnostic tells it apart.
        if (target && shown.shown && search_gave_up(shown.value)) searched.emplace_back(l.name);
    }
    for (const std::string& name : searched)
        r.diagnose(DiagnosticKind::search_bound, name,
                   name + " is Overflow: its search ended at a bound of its range without a value that fits");
    for (const WorksheetLine& l : sheet.lines) {
        const ShownLine shown = shown_line(sheet, l, work);
        // Hidden and overflowing counts are passed over. Of the rest, 0 and -3 are reported, while
        // 0.5 passes.
        if (!is_count_line(l) || !shown.shown || shown.overflow) continue;
        if (shown.value.is_zero() || shown.value.is_negative())
            r.diagnose(DiagnosticKind::count, std::string(l.name),
                       std::string(l.name) + " is " + plain_number(shown.value, shown.places) + ": it must be above zero");
    }
    r.diagnose_overflows();
    return r;
}

}  // namespace fincalc::host
