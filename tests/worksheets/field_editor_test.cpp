// The field editor driven directly on a virtual PC with a fake host: what it
// keeps of the typed keys, which keys end an edit, the last entry, and what
// the field shows.
#include "worksheets/framework/field_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/virtual_pc.h"
#include "support/fake_host.h"

namespace fincalc::test {
namespace {

constexpr std::uint16_t f1 = 0x3B00, f2 = 0x3C00;

std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

struct Rig {
    FakeHost host;
    VirtualPC pc{host, MachineConfig{}};
    Screen screen{pc};
    KeyRing keys{pc};
    FieldEditor editor;

    // Types keys (text characters as scan-code-less words, then the given
    // words) and runs one edit of the field at (row, column).
    std::uint16_t edit(const std::string& text, std::initializer_list<std::uint16_t> then = {key::enter},
                       Position at = {5, 3}, std::uint8_t width = 16, bool negatives = true) {
        host.type_text(text);
        host.type(then);
        return editor.edit(screen, keys, at, width, negatives);
    }
    // Keys typed and not yet read, in the key ring or still in the BIOS.
    std::size_t keys_left() { return static_cast<std::size_t>(keys.count()) + host.keys_left(); }
    std::string cells(int row, int from, int to) {
        std::string s;
        for (int c = from; c <= to; ++c)
            s.push_back(static_cast<char>(screen.read_cell({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(c)}).character));
        return s;
    }
    std::string attributes(int row, int from, int to) {
        std::string s;
        char hex[3];
        for (int c = from; c <= to; ++c) {
            std::snprintf(hex, sizeof hex, "%02X",
                          screen.read_cell({static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(c)}).attribute);
            s += hex;
        }
        return s;
    }
};

TEST(FieldEditor, KeepsDigitsPointsCommasAndTheSign) {
    struct Case {
        const char* typed;
        bool negatives;
        const char* buffer;
    };
    const Case cases[] = {
        {"1234", true, " 1234"},
        {"1,234.5", true, " 1,234.5"},
        {"-12", true, "-12"},                 // sign before the digits
        {"12-", true, "-12"},                 // ... or after them
        {"1-2--", true, "-12"},               // every "-" toggles
        {"-12", false, " 12"},                // no negatives: "-" ignored
        {"1a2 b+3/=", true, " 123"},          // other characters ignored
        {"1\x01\x09" "2", true, " 12"},       // other control codes ignored
        {"123\b\b4", true, " 14"},            // Backspace takes back the last character
        {"12\x7f", true, " 1"},               // ... as character 7Fh does
        {"\b\b5", true, " 5"},                // Backspace on no text is ignored
        {"-\b", true, "-"},                   // ... and leaves the sign
        {"1234567890123456", true, " 123456789012345"},   // the sixteenth character is ignored
        {"-123456789012345", true, "-123456789012345"},   // the sign does not count
        {"1.2.3", true, " 1.2.3"},            // any sequence of points: text to number decides
    };
    for (const Case& c : cases) {
        Rig rig;
        EXPECT_EQ(rig.edit(c.typed, {key::enter}, {5, 3}, 16, c.negatives), key::enter) << c.typed;
        EXPECT_EQ(std::string(rig.editor.input_text()), c.buffer) << c.typed;
        EXPECT_EQ(rig.editor.has_text(), std::string(c.buffer).size() > 1) << c.typed;
    }
}

TEST(FieldEditor, FinishingKeysComeBackAsRead) {
    // The numeric keypad's "." (scan 53h, like Del) is a point, not Del.
    const std::uint16_t keypad_point = 0x532E, keypad_enter = 0xE00D;
    const std::uint16_t finishing[] = {key::enter, key::esc, 0x2E03 /* Ctrl+C */, keypad_enter, key::left,
                                       key::right, key::up, key::down, key::pgup, key::pgdn,
                                       key::end, key::home, key::del};
    for (const std::uint16_t k : finishing) {
        Rig rig;
        // F2, Alt+A and Insert are extended keys the editor ignores.
        rig.host.type({keypad_point, f2, 0x1E00, 0x5200});
        EXPECT_EQ(rig.edit("5", {k, key::enter}), k) << std::hex << k;
        EXPECT_EQ(rig.editor.finishing_key, k);
        EXPECT_EQ(std::string(rig.editor.input_text()), " .5");
        EXPECT_EQ(rig.keys_left(), 1u) << "one key ends the edit";
    }
}

TEST(FieldEditor, LastEntryAndF1) {
    Rig rig;
    EXPECT_EQ(rig.edit("", {f1, key::enter}), key::enter) << "F1 with no last entry is ignored";
    EXPECT_FALSE(rig.editor.has_text());
    EXPECT_EQ(rig.editor.last_entry[0], '\0');

    // ESC after typing: the text still becomes the last entry.
    EXPECT_EQ(rig.edit("-42.5", {key::esc}), key::esc);
    EXPECT_EQ(std::string(rig.editor.last_entry.data()), "-42.5");
    // The sign alone is no text: the last entry stays.
    rig.edit("-", {key::down});
    EXPECT_FALSE(rig.editor.has_text());
    EXPECT_EQ(std::string(rig.editor.last_entry.data()), "-42.5");

    // F1 in another field: the recalled text is shown and finishes as Enter,
    // whatever was typed before it.
    EXPECT_EQ(rig.edit("77", {f1, key::down}, {7, 23}), key::enter);
    EXPECT_EQ(rig.editor.finishing_key, key::enter);
    EXPECT_EQ(std::string(rig.editor.input_text()), "-42.5");
    EXPECT_EQ(rig.cells(7, 23, 38), "           -42.5");
    EXPECT_EQ(rig.keys_left(), 1u) << "the Down after F1 waits for the next edit";
    EXPECT_EQ(rig.keys.read_key(), key::down);

    // The fullest text fits the last entry with its sign.
    rig.edit("-999999999999999");
    EXPECT_EQ(std::string(rig.editor.last_entry.data()), "-999999999999999");
}

TEST(FieldEditor, FieldShowsTheTextRightAlignedThenUnhighlighted) {
    Rig rig;
    rig.screen.write_text({5, 0}, "12.", attr::label);
    rig.screen.write_text({5, 3}, "old value here", attr::value);
    // Nothing typed: the field keeps what it showed.
    rig.edit("", {key::down});
    EXPECT_EQ(rig.cells(5, 3, 18), "old value here  ");
    EXPECT_EQ(rig.attributes(5, 3, 18), repeat("0F", 16));

    rig.edit("-1,234.5");
    EXPECT_EQ(rig.cells(5, 0, 19), "12.        -1,234.5 ");
    EXPECT_EQ(rig.attributes(5, 3, 18), repeat("0F", 16)) << "unhighlighted over the width";
    EXPECT_EQ(rig.attributes(5, 0, 2), "0B0B0B");
    EXPECT_EQ(rig.pc.peek_word(bda::segment, bda::cursor_page0), 25 << 8) << "cursor hidden";

    // Typing and taking everything back blanks the field.
    rig.edit("12\b\b", {key::up});
    EXPECT_EQ(rig.cells(5, 3, 18), std::string(16, ' '));
}

TEST(FieldEditor, TextWiderThanTheFieldShowsItsRightmostCharacters) {
    Rig rig;
    rig.screen.write_text({23, 25}, "Discount rate:      %", attr::value);
    rig.edit("-123456.78", {key::enter}, {23, 40}, 5);
    EXPECT_EQ(rig.cells(23, 25, 45), "Discount rate: 56.78%");
    EXPECT_EQ(std::string(rig.editor.input_text()), "-123456.78") << "the whole text is kept";
    rig.edit("7", {key::enter}, {23, 40}, 5);
    EXPECT_EQ(rig.cells(23, 25, 45), "Discount rate:     7%");
}

}  // namespace
}  // namespace fincalc::test
