// The pieces of the subcommands' command line that stand alone: numbers as
// a command line writes them, dates, "did you mean", long arguments quoted
// in messages, the --cases CSV and the JSON writer.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/cases_reader.h"
#include "host/command_date.h"
#include "host/command_number.h"
#include "host/json_writer.h"
#include "host/shown_text.h"
#include "host/subcommand_options.h"
#include "host/suggestion.h"
#include "support/json.h"

namespace fincalc::host {
namespace {

// A comma is judged by the digits around it. Three digits after it and one to three before it, not
// a lone zero, make a group, so 12,345 reads as 12345. A single comma that fits no group is taken
// for a decimal comma: 1234,567 has four digits before it, and 0,750 has a leading zero. Points
// before a single comma are then taken as grouping, so 1.234.567,89 gets the hint 1234567.89. With
// several commas no such hint is possible, and the message states the grouping rule instead.
TEST(CommandNumber, AcceptedAndRefusedWithTheirMessages) {
    const struct {
        const char* text;
        // Only the sign and the grouping commas are taken out. The rest stays as typed: .5 gains
        // no zero in front and 5. keeps its point.
        const char* digits;  // the number read, sign apart; or null when refused
        bool negative;
        const char* why;
    } cases[] = {
        {"6.5", "6.5", false, ""},
        {"-6.5", "6.5", true, ""},
        {"+6.5", "6.5", false, ""},
        {"1,234,567.89", "1234567.89", false, ""},
        {"12,345", "12345", false, ""},
        {"999,999", "999999", false, ""},
        {"100000", "100000", false, ""},
        {".5", ".5", false, ""},
        {"5.", "5.", false, ""},
        {"0", "0", false, ""},
        {"-0", "0", true, ""},
        {"6,5", nullptr, false, "a comma here would be a decimal comma; write 6.5"},
        {"-6,5", nullptr, false, "a comma here would be a decimal comma; write -6.5"},
        {"1,2345", nullptr, false, "a comma here would be a decimal comma; write 1.2345"},
        {"1,23", nullptr, false, "a comma here would be a decimal comma; write 1.23"},
        {"1,234,56", nullptr, false, "commas may only group"},
        {"0,75", nullptr, false, "a comma here would be a decimal comma; write 0.75"},
        {"0,750", nullptr, false, "a comma here would be a decimal comma; write 0.750"},
        {",5", nullptr, false, "a comma here would be a decimal comma; write 0.5"},
        {"1234,567", nullptr, false, "a comma here would be a decimal comma; write 1234.567"},
        {"1.234,5", nullptr, false, "a comma here would be a decimal comma; write 1234.5"},
        {"1.234.567,89", nullptr, false, "a comma here would be a decimal comma; write 1234567.89"},
        {"1,23,456", nullptr, false, "commas may only group the digits of the whole part by three, as in 1,234,567.89"},
        {"1,234.567,8", nullptr, false, "commas may only group"},
        {"1,234,", nullptr, false, "commas may only group"},
        {"1,,234", nullptr, false, "commas may only group"},
        {"1.2.3", nullptr, false, "the value has a second point"},
        {"", nullptr, false, "the value is not a number"},
        {"-", nullptr, false, "the value is not a number"},
        {".", nullptr, false, "the value is not a number"},
        {"12a", nullptr, false, "the value is not a number"},
        {"1e5", nullptr, false, "the value is not a number"},
        {" 5", nullptr, false, "the value is not a number"},
        {"--5", nullptr, false, "the value is not a number"},
        {"5-", nullptr, false, "the value is not a number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CommandNumber n;
        const std::string why = read_command_number(c.text, n);
        if (c.digits != nullptr) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(n.digits, c.digits);
            // The sign is kept apart even for zero: -0 reads as the digits 0 with negative set.
            EXPECT_EQ(n.negative, c.negative);
        } else {
            // Only the beginning of the message is compared, so a row may give a short form such
            // as "commas may only group". Each refused row has a nonempty text here, so a value
            // wrongly taken, with its empty message, fails the comparison.
            EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why);
        }
    }
}

// Two forms are read. Month-day-year passes through as typed once its month, day and year are
// checked; a date that begins with a four-digit year is reordered for the screen, with the zeros
// before month and day dropped, so 2027-01-04 becomes 1-4-2027. The forms differ on day 0, which
// only the screen's form takes. February follows the century rule: 2000 has a day 29, 1900 has
// none.
TEST(CommandDate, ScreenFormAndIsoDates) {
    const struct {
        const char* text;
        const char* screen;  // as the date screen then reads it; null when refused
        // The length is judged before the parts: "12-25-1986 and later" is refused for its length,
        // not as something that is no date. 1-1-70000 has only 9 characters, so it gets as far as
        // the check of the year.
        const char* why;
    } cases[] = {
        {"12-25-1986", "12-25-1986", ""},
        {"12/25/86", "12/25/86", ""},
        {"12 25 1986", "12 25 1986", ""},
        {"5-0-87", "5-0-87", ""},  // the screen takes a day 0: the day before the first
        {"2-29-2000", "2-29-2000", ""},
        {"2027-01-04", "1-4-2027", ""},
        {"2024-2-29", "2-29-2024", ""},
        {"0099-03-01", "3-1-0099", ""},  // four digits keep the year as written
        {"012-025-001986", nullptr, "a date of the screen's form has at most 10 characters"},
        {"2-30-2024", nullptr, "February 2024 has 29 days, not 30"},
        {"2-29-1900", nullptr, "February 1900 has 28 days, not 29"},
        {"2-29-87", nullptr, "February 1987 has 28 days, not 29"},
        {"2-30-68", nullptr, "February 2068 has 29 days, not 30"},  // two digits: 1969 to 2068
        {"2-29-69", nullptr, "February 1969 has 28 days, not 29"},
        {"4-31-2000", nullptr, "April has 30 days, not 31"},
        {"5-257-87", nullptr, "May has 31 days, not 257"},
        {"13-1-87", nullptr, "there is no month 13 (months are 1 to 12)"},
        {"0-5-87", nullptr, "there is no month 0"},
        {"2023-02-29", nullptr, "February 2023 has 28 days, not 29"},
        {"2027-13-01", nullptr, "there is no month 13"},
        {"2027-01-00", nullptr, "there is no day 0 (days are 1 to 31)"},
        {"2027-01-04x", nullptr, "not a date: an ISO date is YEAR-MONTH-DAY"},
        {"2027-001-04", nullptr, "not a date: an ISO date is YEAR-MONTH-DAY"},
        {"1-1-70000", nullptr, "the year is past 65535"},
        {"12--25-86", nullptr, "not a date: write MONTH-DAY-YEAR as on the screen (12-25-1986) or YEAR-MONTH-DAY"},
        {"12-25", nullptr, "not a date"},
        {"", nullptr, "not a date"},
        {"christmas", nullptr, "not a date"},
        {"12-25-1986 and later", nullptr, "a date of the screen's form has at most 10 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string screen;
        const std::string why = read_command_date(c.text, screen);
        if (c.screen != nullptr) {
            EXPECT_EQ(why, "");
            // A year of two digits is widened only to find the length of February. The screen text
            // keeps the two digits, as 12/25/86 shows.
            EXPECT_EQ(screen, c.screen);
        } else {
            EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why);
        }
    }
}

// A name is suggested when the typed text is a few edits away from it or begins that name alone.
// Upper and lower case count as equal, and two neighbouring letters swapped are still near. The
// edits allowed depend on the length, so a short word must be closer than a long one.
TEST(Suggestion, TheNearestNameOrNone) {
    // The list needs names that share a first letter: periods and payment make "p" ambiguous,
    // while "pay" fits payment alone.
    const std::vector<std::string_view> names = {"amount", "rate", "periods", "years", "payment", "balloon", "minimum"};
    const struct {
        const char* typed;
        const char* nearest;
    } cases[] = {
        {"amuont", "amount"},  // two letters swapped
        {"ammount", "amount"},
        {"AMOUNT", "amount"},
        {"rat", "rate"},
        {"pay", "payment"},    // begins one name only
        {"yaers", "years"},
        {"baloon", "balloon"},
        {"p", ""},             // one letter begins two names and is near none
        {"colour", ""},
        {"yxas", ""},          // two edits are too many in four letters
        {"x", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(nearest_name(c.typed, names), c.nearest);
    }
    // The suggestion brings its own leading blank and is empty when no name is near, so a caller
    // can append it to a message without a test of its own.
    EXPECT_EQ(did_you_mean("amuont", names), " (did you mean amount?)");
    EXPECT_EQ(did_you_mean("colour", names), "");
    // A text far longer than the names must come back with no suggestion, as an argument can be of
    // any length.
    EXPECT_EQ(nearest_name(std::string(100000, 'a'), names), "");
}

// Up to 60 characters are quoted whole. Beyond that the first 60 are kept, followed by an ellipsis
// and the full length, so a message stays short however long the argument is.
TEST(QuotedArgument, LongArgumentsAreCutWithTheirLength) {
    EXPECT_EQ(quoted_argument("amount=5"), "'amount=5'");
    // A control character is written out as a hexadecimal escape, so that quoting an argument
    // cannot send an escape sequence to the terminal.
    EXPECT_EQ(quoted_argument("a\x1b[2Jb"), "'a\\x1B[2Jb'");
    const std::string sixty(60, '7');
    EXPECT_EQ(quoted_argument(sixty), "'" + sixty + "'");
    // The first length that is cut: the 61st character, the 8, gives way to the ellipsis.
    EXPECT_EQ(quoted_argument(sixty + "8"), "'" + sixty + "…' (61 characters)");
    const std::string huge = "amount=" + std::string(100000, '1');
    const std::string q = quoted_argument(huge);
    // "amount=" takes 7 of the 60 characters, which leaves 53 ones; the full length is 7 + 100000
    // = 100007.
    EXPECT_EQ(q, "'amount=" + std::string(53, '1') + "…' (100007 characters)");
    // Characters, not bytes: a cut never splits one.
    std::string euros;
    for (int i = 0; i < 70; ++i) euros += "€";
    // The euro sign takes three bytes in UTF-8, so 60 characters are 180 bytes, and the length
    // given is 70, not 210.
    EXPECT_EQ(quoted_argument(euros), "'" + euros.substr(0, 60 * 3) + "…' (70 characters)");
}

// A row that cannot be read is still returned, with its error set, and reading goes on at the next
// row. A caller must therefore look at the error before it uses the fields.
TEST(CasesReader, RowsFieldsQuotesAndErrors) {
    // The byte-order mark is a literal of its own because the "a" of "amount" is a hexadecimal
    // digit and would otherwise be read as part of the last escape.
    std::istringstream in(
        "\xEF\xBB\xBF"
        "amount,rate,\"periods\"\r\n"
        "100000,6.5,12\r\n"
        "\n"
        "\"1,000\",\"a \"\"b\"\"\",\n"
        "\"two\nlines\",x\n"
        "5,6\"7\",8\n"
        "\"9\"x,1\n"
        "last,row");
    std::vector<CasesRow> rows;
    CasesReader reader(in);
    // One row object serves all the calls. The fields are compared exactly below, so nothing of an
    // earlier row may stay in it.
    for (CasesRow row; reader.next(row);) rows.push_back(row);
    // Eight rows are in the text and the empty one is not returned, which leaves seven.
    ASSERT_EQ(rows.size(), 7u);
    // The byte-order mark is gone from the first field; left in, the header's first name would not
    // match "amount".
    EXPECT_EQ(rows[0].fields, (std::vector<std::string>{"amount", "rate", "periods"}));
    EXPECT_EQ(rows[0].number, 1u);
    EXPECT_EQ(rows[0].error, "");
    EXPECT_EQ(rows[1].fields, (std::vector<std::string>{"100000", "6.5", "12"}));
    EXPECT_EQ(rows[2].number, 4u);  // the empty row 3 is skipped, and counted
    // The comma at the end of the row opens a third, empty field, and a doubled quote inside
    // quotes stands for one.
    EXPECT_EQ(rows[2].fields, (std::vector<std::string>{"1,000", "a \"b\"", ""}));
    EXPECT_EQ(rows[3].fields, (std::vector<std::string>{"two\nlines", "x"}));
    EXPECT_EQ(rows[4].error, "a quote inside a field that is not quoted");
    EXPECT_EQ(rows[5].error, "text after a quoted field's closing quote");
    EXPECT_EQ(rows[6].fields, (std::vector<std::string>{"last", "row"}));
    // Numbers count rows, not lines of text: row 5 spans two lines because of its quoted line
    // break, yet the last row is 8. It is returned although no line break ends it.
    EXPECT_EQ(rows[6].number, 8u);

    // A byte-order mark cut short is the header's fault, also after an empty row.
    std::istringstream cut("\xEF\xBB\namount\n");
    CasesRow first;
    ASSERT_TRUE(CasesReader(cut).next(first));
    EXPECT_EQ(first.error, "a byte-order mark cut short");
    std::istringstream empty("");
    CasesRow row;
    // A stream without a row gives false at once, not a row with an error.
    EXPECT_FALSE(CasesReader(empty).next(row));
    std::istringstream open_quote("a\n\"b,c\n");
    CasesReader unclosed(open_quote);
    ASSERT_TRUE(unclosed.next(row));
    ASSERT_TRUE(unclosed.next(row));
    // A quoted field may hold line breaks, so the missing quote shows only when the input ends;
    // the whole rest of the text belongs to this row.
    EXPECT_EQ(row.error, "a quoted field is not closed");
}

// Each text is checked twice: the exact bytes written, and what a JSON reader makes of them. Valid
// UTF-8 passes unchanged. Each byte that is part of no valid character becomes one U+FFFD, the
// bytes EF BF BD, so the two bytes C0 AF give two of them and the surrogate's three bytes give
// three.
TEST(JsonWriter, EscapesEveryTextIntoValidJson) {
    const struct {
        // A std::string, not a plain pointer, because one text has a zero byte inside and needs
        // its length of 5 given.
        std::string text;
        std::string json;     // as written
        std::string read;     // as a JSON reader reads it back
    } cases[] = {
        {"plain", "\"plain\"", "plain"},
        {"say \"hi\"", "\"say \\\"hi\\\"\"", "say \"hi\""},
        {"a\\b", "\"a\\\\b\"", "a\\b"},
        {"12\t25\t86", "\"12\\t25\\t86\"", "12\t25\t86"},
        {"line\nend\r", "\"line\\nend\\r\"", "line\nend\r"},
        {std::string("nul\0x", 5), "\"nul\\u0000x\"", std::string("nul\0x", 5)},
        {"\x1b[2J\x7f", "\"\\u001b[2J\\u007f\"", "\x1b[2J\x7f"},
        {"\x1f\x01", "\"\\u001f\\u0001\"", "\x1f\x01"},
        {"caf\xc3\xa9 \xe2\x82\xac", "\"caf\xc3\xa9 \xe2\x82\xac\"", "caf\xc3\xa9 \xe2\x82\xac"},
        {"caf\xe9", "\"caf\xef\xbf\xbd\"", "caf\xef\xbf\xbd"},               // a Latin-1 byte
        {"\xc0\xaf", "\"\xef\xbf\xbd\xef\xbf\xbd\"", "\xef\xbf\xbd\xef\xbf\xbd"},  // an overlong form
        {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},  // a surrogate
        {"cut \xe2\x82", "\"cut \xef\xbf\xbd\xef\xbf\xbd\"", "cut \xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(json_string(c.text), c.json);
        std::string error;
        const auto value = test::JsonReader::read(json_string(c.text), &error);
        ASSERT_TRUE(value.has_value()) << error;
        EXPECT_EQ(value->text, c.read);
    }
    std::string out;
    // The writer puts in commas and blanks itself, so each call gives only a key or a value.
    // Inside an object, key must come before its value.
    JsonWriter w(out);
    w.begin_object().key("name").string("loan").key("lines").begin_object().key("a").number("-17.6").key("b").null();
    // "1,000." is no JSON number and is written as null, which keeps the whole output readable.
    w.key("bad").number("1,000.").end_object().key("list").begin_array().number("1").begin_array().end_array();
    // Empty containers inside the list check that the comma before the next item still comes after
    // a nested end.
    w.begin_object().end_object().number("0.5").end_array().end_object();
    EXPECT_EQ(out, "{\"name\": \"loan\", \"lines\": {\"a\": -17.6, \"b\": null, \"bad\": null}, \"list\": [1, [], {}, 0.5]}");
    std::string error;
    const auto value = test::JsonReader::read(out, &error);
    ASSERT_TRUE(value.has_value()) << error;
    EXPECT_EQ((*value)["lines"]["a"].text, "-17.6");
    EXPECT_EQ((*value)["list"].items.size(), 4u);
}

// These rules differ from those for numbers on the command line: .5, 5. and grouping commas are
// taken there and refused here, while 1e5 is refused there and taken here. A typed number
// therefore cannot be copied into JSON as it stands.
TEST(JsonWriter, NumbersAsJsonWritesThem) {
    for (const char* good : {"0", "-0", "17", "-17.6", "0.25", "1e5", "2.5E-3", "100000"}) EXPECT_TRUE(is_json_number(good)) << good;
    for (const char* bad : {"", "-", "017", "1.", ".5", "1,000", "+1", "1e", "Overflow", "1.2.3", " 1"})
        EXPECT_FALSE(is_json_number(bad)) << bad;
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::host {
namespace {

// Options may stand before or after the subcommand and among its words; a bare -- ends them, so a
// later --json is a plain word. A beginning that fits one option stands for it. An option that
// belongs to the other subcommand is refused with the name of the one it goes with.
TEST(SubcommandOptions, FormsBeforeAndAfterTheSubcommand) {
    const struct {
        std::vector<std::string> args;
        std::string error;                // "" when split
        std::vector<std::string> words;   // the worksheet and its values
        std::string options;              // name=value, blank-separated, in order
    } cases[] = {
        {{"solve", "loan", "amount=1", "--json"}, "", {"loan", "amount=1"}, "--json="},
        {{"solve", "--json", "loan", "amount=1"}, "", {"loan", "amount=1"}, "--json="},
        {{"--json", "solve", "loan"}, "", {"loan"}, "--json="},
        {{"--value", "payment", "solve", "loan"}, "", {"loan"}, "--value=payment"},
        {{"--value=payment", "solve", "loan"}, "", {"loan"}, "--value=payment"},
        {{"solve", "loan", "--value=payment", "--precise"}, "", {"loan"}, "--value=payment --precise="},
        {{"solve", "loan", "--solve", "B", "amount=1"}, "", {"loan", "amount=1"}, "--solve=B"},
        {{"solve", "loan", "--js"}, "", {"loan"}, "--json="},  // a prefix of one option only
        {{"solve", "loan", "--", "--json"}, "", {"loan", "--json"}, ""},
        {{"solve", "-h"}, "", {}, "--help="},
        {{"table", "loan", "--csv", "--allow-degenerate", "--classic"}, "", {"loan"}, "--csv= --allow-degenerate= --classic="},
        {{"solve", "loan", "--jsno"}, "unknown option '--jsno' (did you mean --json?)", {}, ""},
        {{"solve", "loan", "--colour"}, "unknown option '--colour'", {}, ""},
        {{"solve", "loan", "--value"}, "option --value needs a value", {}, ""},
        {{"solve", "loan", "--json=yes"}, "option --json takes no value", {}, ""},
        {{"solve", "loan", "--csv"}, "option --csv goes with fincalc table", {}, ""},
        {{"table", "loan", "--json"}, "option --json goes with fincalc solve", {}, ""},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += a + " ";
        SCOPED_TRACE(trace);
        SubcommandArgs split;
        const std::string error = split_subcommand(c.args, split);
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        // After a refusal the words and options are not compared, so the rows with an error leave
        // them empty.
        if (!c.error.empty()) {
            EXPECT_NE(error, "");
            continue;
        }
        // The subcommand itself is not among the words; the worksheet comes first.
        EXPECT_EQ(split.words, c.words);
        std::string options;
        // The name comes from the option found, not from the typed text, so -h is listed as --help
        // and --js as --json. An option without a value leaves nothing after its equals sign.
        for (const auto& g : split.options) options += (options.empty() ? "" : " ") + std::string(g.option->name) + "=" + g.value;
        EXPECT_EQ(options, c.options);
    }
    // Where the subcommand stands: only its own options before it.
    EXPECT_EQ(subcommand_position({"--json", "--value", "solve", "solve"}), 3u);
    EXPECT_EQ(subcommand_position({"--precise", "table"}), 1u);
    // No subcommand is reported as the number of arguments, one past the last index. --headless is
    // no option of a subcommand, so the search ends there and the later "solve" does not count.
    EXPECT_EQ(subcommand_position({"--headless", "solve"}), 2u);
    EXPECT_EQ(subcommand_position({"--csv", "x.csv"}), 2u);
    // With no arguments the answer is 0, which is again their number, so a caller must compare
    // with the size before using it as an index.
    EXPECT_EQ(subcommand_position({}), 0u);
}

}  // namespace
}  // namespace fincalc::host
