/*
 * Finds the existing name that a mistyped word probably meant. nearest_name first looks for a
 * single name that the word begins, and failing that measures edit distances, within a limit that
 * grows with the word's length; did_you_mean wraps the result as text for a message.
 */
#include "host/suggestion.h"

#include <algorithm>
#include <vector>

namespace fincalc::host {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The optimal string alignment distance, case ignored.
std::size_t edits(std::string_view a, std::string_view b) {
    const std::size_t w = b.size() + 1;
    // Row i, column j holds the edits between the first i characters of a and the first j of b.
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1;
            std::size_t best = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + change});
            // Swapped neighbours cost one edit instead of two: "slove" is one from "solve". The
            // tests of i and j keep the unsigned indices from wrapping.
            if (i > 1 && j > 1 && lower(a[i - 1]) == lower(b[j - 2]) && lower(a[i - 2]) == lower(b[j - 1]))
                best = std::min(best, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = best;
        }
    return d[a.size() * w + b.size()];
}

bool begins(std::string_view name, std::string_view typed) {
    if (typed.size() > name.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i)
        if (lower(name[i]) != lower(typed[i])) return false;
    return true;
}

}  // namespace

std::string_view nearest_name(std::string_view typed, std::span<const std::string_view> names) {
    // Long texts are no misspelt names, and would cost time.
    if (typed.empty() || typed.size() > 40) return {};
    std::string_view begun;
    std::size_t begun_count = 0;
    for (std::string_view name : names)
        if (begins(name, typed)) {
            begun = name;
            ++begun_count;
        }
    // A beginning shared by several names decides nothing and falls through to the distances.
    if (typed.size() >= 2 && begun_count == 1) return begun;
    // One edit in a short name, two from five characters, three from nine.
    const std::size_t allowed = typed.size() < 5 ? 1 : typed.size() < 9 ? 2 : 3;
    std::string_view best;
    // One above the limit, so that the strict comparison still accepts the allowed count; on a tie
    // the earlier name stays.
    std::size_t best_edits = allowed + 1;
    for (std::string_view name : names) {
        const std::size_t e = edits(typed, name);
        if (e < best_edits && e < std::max(name.size(), std::size_t{2})) {
            best = name;
            best_edits = e;
        }
    }
    return best;
}

std::string did_you_mean(std::string_view typed, std::span<const std::string_view> names) {
    const std::string_view name = nearest_name(typed, names);
    return name.empty() ? "" : " (did you mean " + std::string(name) + "?)";
}

}  // namespace fincalc::host
