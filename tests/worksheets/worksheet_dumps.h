#pragma once
// Reading worksheet lines out of the headless dumps of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>
#include <string>

#include "support/screen_rows.h"

namespace fincalc::test {

// The k-th screen dump (0 first) of a run, with anything after it.
inline std::string nth_dump(const std::string& out, int k) {
    std::size_t at = out.find("@screen ");
    for (int i = 0; i < k && at != std::string::npos; ++i) at = out.find("@screen ", at + 1);
    if (at == std::string::npos) return {};
    const std::size_t next = out.find("@screen ", at + 1);
    return out.substr(at, next == std::string::npos ? std::string::npos : next - at);
}

// The value field of the line in slot (row slot + 1, columns 20-38).
inline std::string slot_text(const std::string& dump, int slot) { return dump_text(dump, slot + 1, 20, 38); }

// The same as a number (the thousands separators dropped).
inline double slot_number(const std::string& dump, int slot) {
    std::string s;
    for (const char c : slot_text(dump, slot))
        if (c != ',') s.push_back(c);
    return std::strtod(s.c_str(), nullptr);
}

// Whether the highlight bar (attribute 6Fh) stands on the slot's field.
inline bool bar_on(const std::string& dump, int slot) {
    return dump_attributes(dump, slot + 1, 20, 38).substr(0, 2) == "6F";
}

// The cursor line of a dump: "@screen R C".
inline std::string cursor_line(const std::string& dump) { return dump.substr(0, dump.find('\n')); }

}  // namespace fincalc::test

// A shown value agrees with a model to its two decimals.
#define EXPECT_SHOWN(dump, slot, model) \
    EXPECT_NEAR(::fincalc::test::slot_number(dump, slot), (model), 0.0051) << "slot " << (slot)

// The same for a value that goes through a power of 64 periods or more: that
// power is an exponential of a logarithm whose relative error is some
// millionths (the savings worksheet's 16,469.96 against an exact 16,469.87),
// which a formula with 1 - v may amplify a little; so large amounts agree to
// 2e-5 of their size, small ones to their decimals.
#define EXPECT_SHOWN_THROUGH_POWER(dump, slot, model)                                                  \
    EXPECT_NEAR(::fincalc::test::slot_number(dump, slot), (model), std::fmax(0.0051, 2e-5 * std::fabs(model))) \
        << "slot " << (slot)

namespace fincalc::test {

// A key script for one worksheet that follows the highlight bar: go moves it
// down to a line, put types a value there and presses ENTER (the bar moves on).
class BarScript {
public:
    BarScript(std::string menu_letter, int start, int last, std::initializer_list<int> skipped)
        : keys(std::move(menu_letter)), at_(start), last_(last), skipped_(skipped) {}

    BarScript& go(int slot) {
        while (at_ != slot) {
            keys += "{DOWN}";
            step();
        }
        return *this;
    }
    BarScript& put(int slot, const std::string& value) {
        go(slot);
        keys += value + "{ENTER}";
        step();
        return *this;
    }
    // Keys that do not move the bar (a prompt's answer, a dump).
    BarScript& then(const std::string& more) {
        keys += more;
        return *this;
    }

    std::string keys;

private:
    void step() {
        do at_ = at_ == last_ ? 0 : at_ + 1;
        while (is_skipped(at_));
    }
    bool is_skipped(int slot) const {
        for (const int s : skipped_)
            if (s == slot) return true;
        return false;
    }

    int at_, last_;
    std::vector<int> skipped_;
};

}  // namespace fincalc::test

namespace fincalc::test {

// The line shows "Overflow" when model is NaN, else agrees with the model to
// its decimals.
inline void expect_shown_or_overflow(const std::string& dump, int slot, double model, const char* what) {
    if (std::isnan(model))
        EXPECT_EQ(slot_text(dump, slot), "Overflow") << what;
    else
        EXPECT_SHOWN(dump, slot, model) << what;
}

}  // namespace fincalc::test
