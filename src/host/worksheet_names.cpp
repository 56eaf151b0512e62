/*
 * Resolves a typed screen name to its table entry and lists the argument names that entry accepts.
 * Lookup and listing read the same constant table, while unit names are built from the metric
 * labels on each call.
 */
#include "host/worksheet_names.h"

#include "app/worksheet_lines.h"

namespace fincalc::host {

namespace {

constexpr std::string_view kIrr[] = {"investment", "flows", "values"};
constexpr std::string_view kNpv[] = {"investment", "rate", "flows", "values"};
constexpr std::string_view kStats[] = {"values", "flows"};
constexpr std::string_view kDates[] = {"from", "to"};
constexpr std::string_view kRates[] = {"nominal", "effective", "continuous", "periods"};
constexpr std::string_view kXirr[] = {"flows"};
constexpr std::string_view kXnpv[] = {"rate", "flows"};

// The spans point at the static arrays above, so entries can be handed out by pointer. "metric"
// has no fixed names because its flag makes names() generate them.
constexpr OtherScreen kScreens[] = {
    {"irr", kIrr, false}, {"npv", kNpv, false}, {"stats", kStats, false}, {"dates", kDates, false}, {"metric", {}, true},
    {"rates", kRates, false}, {"xirr", kXirr, false}, {"xnpv", kXnpv, false},
};

}  // namespace

std::vector<std::string> OtherScreen::names() const {
    std::vector<std::string> all(fixed.begin(), fixed.end());
    // Gap slots are skipped, so a position in the result is not a slot number.
    if (units)
        for (int s = 0; s < metric_slots; ++s)
            if (!metric_gap(s)) all.push_back(metric_name(s));
    return all;
}

std::string metric_name(int slot) {
    std::string name(metric_label(slot));
    for (char& c : name) c = c == ' ' ? '-' : static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

std::string metric_names() {
    std::string text;
    for (int s = 0; s < metric_slots; ++s)
        if (!metric_gap(s)) text += (text.empty() ? "" : ", ") + metric_name(s);
    return text;
}

std::span<const OtherScreen> other_screens() { return kScreens; }

const OtherScreen* find_other_screen(std::string_view name) {
    for (const OtherScreen& s : kScreens) {
        bool same = s.name.size() == name.size();
        // Only the typed name is folded, so "IRR" finds "irr" but table names must stay lower
        // case. Equal sizes keep the index in range.
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same = s.name[i] == (name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i]);
        if (same) return &s;
    }
    return nullptr;
}


}  // namespace fincalc::host
