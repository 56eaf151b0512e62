// The one shape of every subcommand's answer: plain numbers, the JSON object
// as a JSON reader reads it, the exit status and the diagnostics.
#include <gtest/gtest.h>

#include <sstream>

#include "host/command_result.h"
#include "numeric/convert.h"
#include "support/json.h"

namespace fincalc::host {
namespace {

// Commas go, and so do a point at the end and zeros after the decimals: 1,234.50 becomes 1234.5. A
// bare point gains a zero in front, and a negative zero loses its sign. A text that is no number
// gives an empty string.
TEST(PlainNumber, ShownTextsAndValuesAsPlainNumbers) {
    const struct {
        const char* shown;
        const char* number;
    } cases[] = {
        {"100,000.", "100000"}, {"665.3", "665.3"}, {"-17.", "-17"}, {"1,234.50", "1234.5"}, {"0", "0"},
        {"-0.00", "0"}, {".25", "0.25"}, {"-.5", "-0.5"}, {"Overflow", ""}, {"", ""}, {"-", ""}, {"12.00", "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(plain_number(std::string_view(c.shown)), c.number) << c.shown;
    // From the value: the decimals the line shows, none cut by a narrow field.
    EXPECT_EQ(plain_number(text_to_number("-17.6", 10), 2), "-17.6");
    // The second argument limits the decimals: 1234567.891 keeps two, and 0.004 below has nothing
    // left but 0.
    EXPECT_EQ(plain_number(text_to_number("1234567.891", 10), 2), "1234567.89");
    EXPECT_EQ(plain_number(text_to_number("200000", 10), 2), "200000");
    EXPECT_EQ(plain_number(text_to_number("-0", 10), 2), "0");
    EXPECT_EQ(plain_number(text_to_number("0.004", 10), 2), "0");
}

// One line of each kind: a plain number, a solved line that overflowed, a blank line, and a list
// with one filled and one blank item. The diagnostics start empty, although payment is already
// marked as overflowed.
CommandResult loan() {
    CommandResult r;
    r.command = "solve";
    r.worksheet = "loan";
    r.solved = {"payment"};
    r.lines = {{"amount", true, false, "100,000.", "100000", {}, false},
               {"payment", true, true, "Overflow", "", {}, false},
               {"balloon", false, false, "", "", {}, false},
               {"flows", true, false, "", "", {{"", true, false, "1,000.", "1000", {}, false}, {"", false, false, "", "", {}, false}}, true}};
    return r;
}

// Each line appears twice in the JSON. Under "lines" stands the number, or null when there is
// none; under "shown" stands the screen's text, so an overflow can be told from a blank line.
TEST(CommandResult, JsonNumbersBesideTheScreensText) {
    CommandResult r = loan();
    r.diagnose_overflows();
    r.diagnose_overflows();  // once a line
    ASSERT_EQ(r.diagnostics.size(), 1u);
    const std::string json = result_json(r);
    std::string error;
    const auto v = test::JsonReader::read(json, &error);
    ASSERT_TRUE(v.has_value()) << error << "\n" << json;
    EXPECT_EQ((*v)["worksheet"].text, "loan");
    EXPECT_EQ((*v)["mode"].text, "classic");
    EXPECT_EQ((*v)["solved"].text, "payment");
    // The reader keeps a number as text too, so only its kind tells 100000 from the string
    // "100000".
    EXPECT_EQ((*v)["lines"]["amount"].kind, test::Json::Kind::number);
    EXPECT_EQ((*v)["lines"]["amount"].text, "100000");
    EXPECT_TRUE((*v)["lines"]["payment"].is_null());
    EXPECT_EQ((*v)["shown"]["payment"].text, "Overflow");
    EXPECT_TRUE((*v)["shown"]["balloon"].is_null());
    EXPECT_EQ((*v)["lines"]["flows"].items.size(), 2u);
    EXPECT_EQ((*v)["lines"]["flows"].items[0].text, "1000");
    EXPECT_TRUE((*v)["lines"]["flows"].items[1].is_null());
    ASSERT_EQ((*v)["overflow"].items.size(), 1u);
    EXPECT_EQ((*v)["overflow"].items[0].text, "payment");
    ASSERT_EQ((*v)["diagnostics"].items.size(), 1u);
    EXPECT_EQ((*v)["diagnostics"].items[0]["kind"].text, "overflow");
    EXPECT_EQ((*v)["diagnostics"].items[0]["line"].text, "payment");

    r.solved = {"yield", "price"};
    r.precise = true;
    const auto two = test::JsonReader::read(result_json(r));
    ASSERT_TRUE(two.has_value());
    // "solved" changes its shape with the count: a string for one line, an array for several, null
    // for none. A reader of the JSON must handle all three.
    EXPECT_EQ((*two)["solved"].items.size(), 2u);
    EXPECT_EQ((*two)["mode"].text, "precise");
    r.solved.clear();
    EXPECT_TRUE((*test::JsonReader::read(result_json(r)))["solved"].is_null());
}

// The status follows the diagnostics, not the overflow marks on the lines, so diagnose_overflows
// must run before result_status; until then the same result counts as ok.
TEST(CommandResult, StatusThreeWithDiagnosticsUnlessAllowed) {
    CommandResult r = loan();
    EXPECT_EQ(result_status(r, false), exit_status::ok);
    r.diagnose_overflows();
    EXPECT_EQ(result_status(r, false), exit_status::degenerate);
    // Allowing changes the status only; the diagnostics stay and are still written below.
    EXPECT_EQ(result_status(r, true), exit_status::ok);
    std::ostringstream err;
    write_diagnostics(r, err);
    EXPECT_EQ(err.str(), "fincalc solve loan: payment is Overflow: its value does not fit its field\n");
    r.lines[3].items[0].overflow = true;
    r.diagnostics.clear();
    r.diagnose_overflows();
    EXPECT_EQ(r.diagnostics.size(), 2u);
    // An item of a list is named by its line and its place counted from 1, so items[0] is "flows
    // 1".
    EXPECT_EQ(r.diagnostics[1].message, "flows 1 is Overflow: its value does not fit its field");
}

}  // namespace
}  // namespace fincalc::host
