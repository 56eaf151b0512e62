#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "app/saved_items.h"
#include "app/saved_work.h"

namespace fincalc {
namespace {

using test::Items;
using test::items_of;
using test::read_items;

// Gives the first item of that name. The marker for an absent item keeps it apart from one whose
// value is empty, as programmed_keys is in a new run.
std::string value_of(const Items& items, const std::string& name) {
    for (const auto& [n, v] : items)
        if (n == name) return v;
    return "<missing>";
}

// Work that differs from a new run's in every item.
SavedWork busy_work() {
    SavedWork w;
    // The last byte is the exponent, 0x81 for numbers from 1 up to 2. The second holds the sign
    // bit and the top of the fraction, where 0x40 adds a half: 1.5. In the same way k::one is
    // written 0000000081.
    const Real40 one_and_half = Real40::from_bytes(0x00, 0x40, 0x00, 0x00, 0x81);
    w.worksheets.loan.ref().values[0] = one_and_half;
    w.worksheets.loan.ref().known[0] = 1;
    w.worksheets.loan.ref().known[5] = 0;  // the balloon preset emptied
    w.worksheets.percent.ref().values[20] = k::largest_negative;
    w.worksheets.percent.ref().known[20] = 1;
    w.worksheets.simple_interest.ref().values[3] = k::hundred;  // a value on an empty line is kept too
    w.calculator.memories[1] = k::hundred;
    w.calculator.memory_used[1] = true;
    w.calculator.memories[4] = Real40::from_bytes(0x00, 0x80, 0x00, 0x00, 0x00);  // a negative zero, unused
    w.calculator.sum_register = k::one;
    w.calculator.sum_used = true;
    w.calculator.programmed_keys[0] = {0x3F00, {'1', ',', '2', '3', '4', '.', '5'}};
    w.calculator.programmed_keys[1] = {0x1E61, {'O', 'v', 'e', 'r', 'f', 'l', 'o', 'w'}};
    w.calculator.programmed_key_count = 2;
    w.calculator.number_base = 16;
    w.selected_port = port::com2;
    w.worksheets.grid.owner = GridOwner::statistics;
    w.worksheets.grid.cells[87] = k::one;
    w.worksheets.grid.set_present(87, true);
    w.worksheets.grid.discount_rate = k::hundred;
    w.worksheets.grid.set_present(grid_entry::discount_rate, true);
    w.worksheets.grid.standard_error = k::largest;
    w.worksheets.real_estate.ref().known[14] = 0;  // the 30 years of a new run emptied
    return w;
}

TEST(SavedWork, EveryItemIsOneLineOfExactBytes) {
    const Items items = items_of(busy_work());
    EXPECT_EQ(value_of(items, "loan"),
              "K0040000081 U0000000000 U0000000000 U0000000000 U0000000000 U0000000000 U0000000000");
    EXPECT_EQ(value_of(items, "memories"), "U0000000000 K0048000087 U0000000000 U0000000000 U0080000000");
    EXPECT_EQ(value_of(items, "sum"), "<missing>");
    EXPECT_EQ(value_of(items, "programmed_keys"), "3F00:1,234.5 1E61:Overflow");
    EXPECT_EQ(value_of(items, "number_base"), "16");
    EXPECT_EQ(value_of(items, "selected_port"), "COM2");
    std::string grid = "statistics";
    for (int e = 0; e < 87; ++e) grid += " U0000000000";
    grid += " K0000000081 U0000000000 K0048000087 0000000000 0000000000 FF7FFFFFFF";
    EXPECT_EQ(value_of(items, "grid"), grid);
    const Items fresh = items_of(SavedWork{});
    EXPECT_EQ(value_of(fresh, "programmed_keys"), "");
    EXPECT_EQ(value_of(fresh, "selected_port"), "Off");
    EXPECT_EQ(value_of(fresh, "savings").substr(0, 12), "K0000000000 ");  // the preset line
}

TEST(SavedWork, ReadBackGivesTheSameWork) {
    const Items items = items_of(busy_work());
    SavedWork back;
    const SavedItemsCheck check = read_items(items, back);
    ASSERT_TRUE(check.ok()) << check.reason << " at " << check.item;
    EXPECT_EQ(items_of(back), items);
    // Overflow fills places 0 to 7, so place 8 must hold the zero that ends the text.
    EXPECT_EQ(back.calculator.programmed_keys[1].text[8], '\0');
    // Items not given keep what the work had.
    SavedWork partial = busy_work();
    ASSERT_TRUE(read_items({{"number_base", "10"}}, partial).ok());
    EXPECT_EQ(partial.calculator.number_base, 10);
    EXPECT_EQ(value_of(items_of(partial), "selected_port"), "COM2");
}

TEST(SavedWork, ABadItemIsNamedAndNothingIsTaken) {
    const std::string good_lines = "U0000000000 U0000000000 U0000000000 U0000000000 U0000000000 U0000000000";
    struct Case {
        Items items;
        std::size_t item;
        const char* reason;
    };
    const Case cases[] = {
        {{{"number_base", "16"}, {"colour", "blue"}}, 1, "no such item"},
        {{{"sum", "K0000000081"}, {"sum", "U0000000000"}}, 1, "the item is given twice"},
        {{{"leasing", "U0000000000"}}, 0, "the number of values is wrong"},
        {{{"leasing", good_lines + " U0000000000"}}, 0, "the value goes on after its end"},
        {{{"leasing", good_lines + " "}}, 0, "the value goes on after its end"},
        {{{"sum", "K00000000"}}, 0, "a value is not K or U and ten hex digits"},
        {{{"sum", "X0000000081"}}, 0, "a value is not K or U and ten hex digits"},
        {{{"sum", "K00000000g1"}}, 0, "a value is not K or U and ten hex digits"},
        {{{"sum", "k00000000ab"}}, 0, "a value is not K or U and ten hex digits"},
        {{{"memories", "K0000000081"}}, 0, "the number of values is wrong"},
        {{{"number_base", "8"}}, 0, "the number base is not 10 or 16"},
        {{{"grid", "everyone"}}, 0, "the grid's owner is not none, irr, discounted_cash_flow or statistics"},
        {{{"grid", "irr U0000000000"}}, 0, "the number of values is wrong"},
        {{{"selected_port", "LPT3"}}, 0, "the port is not LPT1, LPT2, COM1, COM2 or Off"},
        {{{"selected_port", ""}}, 0, "no port is named"},
        {{{"programmed_keys", "3F00-12"}}, 0, "a programmed key is not XXXX:TEXT"},
        {{{"programmed_keys", "3F0:12"}}, 0, "a programmed key is not XXXX:TEXT"},
        {{{"programmed_keys", "3F00:1234567890123456789012"}}, 0, "a programmed key's text is longer than 21 characters"},
        {{{"programmed_keys", "3F00:1\t2"}}, 0, "a programmed key's text holds a character that is not shown"},
        {{{"programmed_keys", "3F00:1  3B00:2"}}, 0, "a programmed key is empty"},
        {{{"programmed_keys", "3F00:1 "}}, 0, "a programmed key is empty"},
        {{{"programmed_keys",
           "3B00:1 3B00:2 3B00:3 3B00:4 3B00:5 3B00:6 3B00:7 3B00:8 3B00:9 3B00:10 3B00:11"}},
         0, "more than ten programmed keys"},
        {{{"number_mode", "exact"}}, 0, "the number mode is not classic or precise"},
        {{{"precise_values", "loan"}}, 0, "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "loan:"}}, 0, "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "loan:3G"}}, 0, "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "number_base:1"}}, 0, "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "desk:1"}}, 0, "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "grid:" + std::string(33, '1')}}, 0,
         "a value's mode is not NAME:HEX of an item that holds values"},
        {{{"precise_values", "sum:1 sum:1"}}, 0, "an item's value modes are given twice"},
        {{{"precise_values", "sum:1  loan:1"}}, 0, "the value goes on after its end"},
    };
    for (const Case& c : cases) {
        SavedWork work = busy_work();
        const Items before = items_of(work);
        // A good item first: it must not be taken either.
        Items items = {{"loan", "K0000000081 " + good_lines}};
        items.insert(items.end(), c.items.begin(), c.items.end());
        const SavedItemsCheck check = read_items(items, work);
        ASSERT_FALSE(check.ok()) << c.reason;
        EXPECT_STREQ(check.reason, c.reason);
        EXPECT_EQ(check.item, c.item + 1) << c.reason;
        EXPECT_EQ(items_of(work), before) << c.reason;
    }
}

// Where a member of SavedStates lies, and how many of its first bytes (the
// line values and then the known flags) the items must carry.
struct Member {
    const char* name;
    std::size_t offset, size, saved_bytes;
};
// A line takes six bytes, five for its value and one for its known flag: the loan's 7 lines give
// 35 + 7 = 42. The size covers the whole member, so bytes past the saved ones still count as known
// when gaps are looked for.
#define FINCALC_MEMBER(m, lines) \
    Member { #m, offsetof(SavedStates, m), sizeof(SavedStates::m), (lines) * 6 }

TEST(SavedWork, EveryByteOfEverySavedStateIsInTheItems) {
    // A saved state added to SavedStates needs a row in the item table and
    // a line here; the first check finds one that has neither.
    const Member members[] = {
        FINCALC_MEMBER(loan, 7),
        FINCALC_MEMBER(savings, 6),
        FINCALC_MEMBER(leasing, 6),
        FINCALC_MEMBER(simple_interest, 6),
        FINCALC_MEMBER(break_even, 6),
        FINCALC_MEMBER(percent, 21),
        FINCALC_MEMBER(metric, 31),
        FINCALC_MEMBER(bond, 5),
        FINCALC_MEMBER(investment, 11),
        FINCALC_MEMBER(depreciation, 5),
        {"grid", offsetof(SavedStates, grid), sizeof(GridList), sizeof(GridList)},  // all of it
        FINCALC_MEMBER(real_estate, 22),
        FINCALC_MEMBER(ira, 13),
        FINCALC_MEMBER(buy_or_lease, 16),
    };
    // No room between the members, or after them, for one this test does not know.
    std::size_t end = 0;
    // The rows must stand in the order of the members in SavedStates. The subtraction is unsigned,
    // so a row out of order wraps round to a huge number and fails. A gap smaller than the
    // alignment is taken as padding.
    for (const Member& m : members) {
        EXPECT_LT(m.offset - end, alignof(SavedStates)) << "something lies before " << m.name;
        end = m.offset + m.size;
    }
    EXPECT_LT(sizeof(SavedStates) - end, alignof(SavedStates)) << "something lies after the last member";

    // Changing any saved byte changes the items.
    const SavedWork plain;
    const Items plain_items = items_of(plain);
    for (const Member& m : members) {
        for (std::size_t b = 0; b < m.saved_bytes; ++b) {
            // A new copy for each byte keeps one change from hiding another. Flipping the lowest
            // bit turns a line's flag from 0 to 1 or back, and changes the last hex digit of a
            // value's byte.
            SavedWork changed = plain;
            auto* bytes = reinterpret_cast<unsigned char*>(&changed.worksheets);
            bytes[m.offset + b] ^= 1;
            EXPECT_NE(items_of(changed), plain_items) << m.name << " byte " << b;
        }
    }
}

}  // namespace
}  // namespace fincalc

namespace fincalc {
namespace {

std::vector<SavedItem> as_list(const Items& items) {
    std::vector<SavedItem> list;
    for (const auto& [n, v] : items) list.push_back({n, v});
    return list;
}

TEST(SavedWork, AListOfThisVersionMustHoldEveryItem) {
    const Items all = items_of(SavedWork{});
    EXPECT_EQ(missing_saved_item(as_list(all), saved_work_version), nullptr);
    for (std::size_t drop = 0; drop < all.size(); ++drop) {
        Items less = all;
        less.erase(less.begin() + static_cast<long>(drop));
        const char* missing = missing_saved_item(as_list(less), saved_work_version);
        ASSERT_NE(missing, nullptr) << all[drop].first;
        // One side is a std::string, so this compares the text and not the pointers.
        EXPECT_EQ(missing, all[drop].first);
    }
    // Even with every item missing, a single name comes back.
    EXPECT_STREQ(missing_saved_item({}, saved_work_version), "simple_interest");
}

// The SUM was saved until version 3: a list of version 3 must still hold
// it, and is read with it (its value checked, then left alone); one of
// version 4 need not, and a run writes none.
TEST(SavedWork, TheSumIsReadFromVersion3AndNoLongerSaved) {
    const Items all = items_of(SavedWork{});
    for (const auto& [name, value] : all) EXPECT_NE(name, "sum");
    Items version_3 = all;
    version_3.emplace_back("sum", "K0000000081");
    EXPECT_STREQ(missing_saved_item(as_list(all), 3), "sum");
    EXPECT_EQ(missing_saved_item(as_list(version_3), 3), nullptr);
    EXPECT_EQ(missing_saved_item(as_list(all), 4), nullptr);
    SavedWork work;
    ASSERT_TRUE(read_items(version_3, work).ok());
    EXPECT_FALSE(work.calculator.sum_used);
    EXPECT_TRUE(work.calculator.sum_register.is_zero());
    EXPECT_EQ(items_of(work), all);
    EXPECT_FALSE(read_items({{"sum", "K00000000"}}, work).ok()) << "an old file's SUM is still checked";
}

// A worksheet item whose first line holds value (K or U and ten hex digits)
// and whose other lines are empty.
std::string lines(std::size_t count, const std::string& first) {
    std::string text = first;
    for (std::size_t i = 1; i < count; ++i) text += " U0000000000";
    return text;
}

TEST(SavedWork, AMergeTakesOnlyThisRunsChangesAndNamesTheOthersItReplaces) {
    const std::string loan_a = lines(7, "K0000000081"), loan_b = lines(7, "K0000000082");
    const std::string memories_1 = lines(5, "K0000000081"), memories_2 = lines(5, "K0000000083");
    struct Case {
        const char* what;
        Items mine, theirs;  // the items each run changed since both read a new run's work
        std::vector<std::string> replaced;
    };
    const Case cases[] = {
        {"different items", {{"loan", loan_a}, {"memories", memories_1}},
         {{"savings", lines(6, "K0000000084")}, {"sum", "K0000000081"}}, {}},
        {"one item changed by both", {{"loan", loan_a}, {"number_base", "16"}},
         {{"loan", loan_b}, {"savings", lines(6, "K0000000084")}}, {"loan"}},
        {"one item changed by both to the same value", {{"programmed_keys", "3B00:1"}},
         {{"programmed_keys", "3B00:1"}}, {}},
        {"nothing changed here", {}, {{"loan", loan_b}, {"selected_port", "LPT2"}}, {}},
        {"two changed by both, named in the items' order (a third to the same value)",
         {{"number_base", "16"}, {"loan", loan_a}, {"memories", memories_1}},
         {{"memories", memories_2}, {"loan", loan_b}, {"number_base", "16"}, {"selected_port", "LPT1"}},
         {"loan", "memories"}},
        // The SUM is read from older files but no longer saved or merged: two
        // runs whose SUMs differ replace nothing of each other's.
        {"the SUM", {{"sum", "K0000000081"}}, {{"sum", "K0000000082"}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SavedWork read_at_start;
        SavedWork now = read_at_start, file = read_at_start;
        ASSERT_TRUE(read_items(c.mine, now).ok());
        ASSERT_TRUE(read_items(c.theirs, file).ok());
        SavedItemNames replaced;
        merge_saved_work(read_at_start, now, file, replaced);
        EXPECT_EQ(std::vector<std::string>(replaced.names.begin(), replaced.names.begin() + static_cast<long>(replaced.count)),
                  c.replaced);
        // Every item is this run's where it changed it, else the other run's
        // where that one did, else as both read it.
        SavedWork expected = read_at_start;
        ASSERT_TRUE(read_items(c.theirs, expected).ok());
        ASSERT_TRUE(read_items(c.mine, expected).ok());
        EXPECT_EQ(items_of(file), items_of(expected));
    }
}

}  // namespace
}  // namespace fincalc

namespace fincalc::test {
namespace {

TEST(SavedWork, TheValuesModesReadBackWordByWord) {
    SavedWork work;
    mark_computed_values(SavedWork{}, work, NumberMode::precise);  // nothing changed: nothing marked
    EXPECT_EQ(items_of(work).back().first, "selected_port");
    work.worksheets.loan.ref().values[2] = k::hundred;
    work.worksheets.loan.ref().known[2] = 1;
    work.calculator.memories[4] = k::one;
    work.calculator.memory_used[4] = true;
    mark_computed_values(SavedWork{}, work, NumberMode::precise);
    std::string modes;
    for (const auto& [name, value] : items_of(work))
        if (name == "precise_values") modes = value;
    EXPECT_EQ(modes, "loan:4 memories:10");  // the third line, the fifth memory
    SavedWork back;
    ASSERT_TRUE(read_items(items_of(work), back).ok());
    EXPECT_EQ(back.precise_words, work.precise_words);
    // Only the other mode's values are named, and only where they differ from a new run's.
    EXPECT_EQ(items_from_the_other_mode(back, NumberMode::precise).count, 0u);
    const SavedItemNames names = items_from_the_other_mode(back, NumberMode::classic);
    ASSERT_EQ(names.count, 2u);
    EXPECT_EQ(names.names[0], "loan");
    EXPECT_EQ(names.names[1], "memories");
    // A result of the grid is a value too.
    back.worksheets.grid.result = k::hundred;
    mark_computed_values(SavedWork{}, back, NumberMode::precise);
    const SavedItemNames with_grid = items_from_the_other_mode(back, NumberMode::classic);
    ASSERT_EQ(with_grid.count, 3u);
    EXPECT_EQ(with_grid.names[1], "grid");
    back.worksheets.grid.result = k::zero;
    mark_computed_values(SavedWork{}, back, NumberMode::precise);
    // A later classic change of the same word takes the mark back, and leaves the others.
    SavedWork later = back;
    later.calculator.memories[4] = k::hundred;
    mark_computed_values(back, later, NumberMode::classic);
    const SavedItemNames after = items_from_the_other_mode(later, NumberMode::classic);
    ASSERT_EQ(after.count, 1u);
    EXPECT_EQ(after.names[0], "loan");
}

}  // namespace
}  // namespace fincalc::test
