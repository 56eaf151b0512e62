#include "app/saved_work.h"

#include "shell/standing_texts.h"

namespace fincalc {

namespace {

// Upper case, to match hex_digit, which refuses a to f.
constexpr char kHex[] = "0123456789ABCDEF";

// An item's value as it is being written, in a fixed buffer.
class ValueText {
public:
    // The view points into this object's buffer, so it must be used or copied before the ValueText
    // goes away.
    std::string_view text() const { return {buffer_.data(), length_}; }

    void word(std::string_view w) {
        if (length_ != 0) put(' ');
        for (char c : w) put(c);
    }
    void hex(const std::uint8_t* bytes, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            put(kHex[bytes[i] >> 4]);
            put(kHex[bytes[i] & 0xF]);
        }
    }
    // A number: its five bytes in storage order.
    void number(const Real40& value) {
        // The blank goes before every value but the first, since ValueReader refuses a blank at
        // either end.
        if (length_ != 0) put(' ');
        hex(value.bytes.data(), value.bytes.size());
    }
    // A value with a flag: K (known, used) or U (empty) and the number.
    void flagged(bool known, const Real40& value) {
        if (length_ != 0) put(' ');
        put(known ? 'K' : 'U');
        // The number is written even when the flag is U, so whatever an empty line still holds
        // survives the round trip.
        hex(value.bytes.data(), value.bytes.size());
    }
    void put(char c) {
        // The buffer holds the longest item (the data grid's 88 cells).
        if (length_ < buffer_.size()) buffer_[length_++] = c;
    }

private:
    // The grid item needs at most 1133 characters: an owner of 20, 90 flagged values of 12 with
    // their blank, and 3 numbers of 11. put() drops what does not fit without telling anyone, so a
    // longer item needs a larger buffer.
    std::array<char, 2048> buffer_{};
    std::size_t length_ = 0;
};

// An item's value as it is being read: words separated by single blanks.
class ValueReader {
public:
    // An empty value counts as read to its end with no words in it. That is how an empty list of
    // programmed keys is read.
    explicit ValueReader(std::string_view value) : rest_(value), done_(value.empty()) {}

    // The next word; false at the end or at an empty word (two blanks, or a
    // blank at either end).
    bool next(std::string_view& w) {
        if (done_) return false;
        const auto blank = rest_.find(' ');
        w = rest_.substr(0, blank);
        // With "A B" the first call gives A and leaves B; the second finds no blank, gives B and
        // sets done_. With "A " the second call meets an empty word, so it returns false with
        // empty_word_ set, and at_end() stays false.
        done_ = blank == std::string_view::npos;
        rest_ = done_ ? std::string_view() : rest_.substr(blank + 1);
        if (w.empty()) empty_word_ = true;
        return !w.empty();
    }
    // Every word read, and none of them empty.
    bool at_end() const { return done_ && !empty_word_; }

private:
    std::string_view rest_;
    bool done_;
    bool empty_word_ = false;
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool parse_hex(std::string_view text, std::uint8_t* bytes, std::size_t count) {
    // The exact length is tested first, which keeps the indexing below inside text and refuses
    // short and long values alike.
    if (text.size() != 2 * count) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const int hi = hex_digit(text[2 * i]), lo = hex_digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The high digit comes first: "3F" gives 3 * 16 + 15 = 63. Bytes before a bad digit are
        // already stored when the function fails, so the target must be something the caller can
        // throw away.
        bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
    }
    return true;
}

constexpr const char* kNotFlagged = "a value is not K or U and ten hex digits";
constexpr const char* kCount = "the number of values is wrong";

const char* read_flagged(ValueReader& in, bool& known, Real40& value) {
    std::string_view w;
    if (!in.next(w)) return kCount;
    // w[0] exists, because next() returns true only for a word that is not empty.
    if (w[0] != 'K' && w[0] != 'U') return kNotFlagged;
    if (!parse_hex(w.substr(1), value.bytes.data(), value.bytes.size())) return kNotFlagged;
    known = w[0] == 'K';
    return nullptr;
}

// Every line of a worksheet's saved state, known or empty.
template <std::size_t Lines, std::size_t Presets>
void write_lines(ValueText& out, const SavedState<Lines, Presets>& state) {
    for (std::size_t s = 0; s < Lines; ++s) out.flagged(state.is_known(s), state.value(s));
}

const char* read_lines(ValueReader& in, SavedStateRef state) {
    // Takes one value for each slot and stops; words left over are caught by read_saved_items
    // through at_end().
    for (std::size_t s = 0; s < state.values.size(); ++s) {
        bool known = false;
        if (const char* bad = read_flagged(in, known, state.values[s])) return bad;
        state.known[s] = known ? 1 : 0;
    }
    return nullptr;
}

template <std::size_t N>
void write_flagged(ValueText& out, const std::array<Real40, N>& values, const std::array<bool, N>& used) {
    for (std::size_t i = 0; i < N; ++i) out.flagged(used[i], values[i]);
}

template <std::size_t N>
const char* read_flagged(ValueReader& in, std::array<Real40, N>& values, std::array<bool, N>& used) {
    // Each element goes to the single-value overload above. A refusal ends the loop with the
    // earlier elements already stored.
    for (std::size_t i = 0; i < N; ++i)
        if (const char* bad = read_flagged(in, used[i], values[i])) return bad;
    return nullptr;
}

// --- The items ---

// How an item is merged with the file's work when two runs share it: a
// setting or values item is this run's change where its value differs
// from what the run read; the mode where the run chose it; the values'
// modes go with the values.
enum class Kind : std::uint8_t { setting, values, mode, value_modes };

struct ItemRow {
    const char* name;
    void (*write)(const SavedWork&, ValueText&);
    const char* (*read)(SavedWork&, ValueReader&);  // null, or why the value is refused
    int since = 1;  // the version of the item list that the item came with
    Kind kind = Kind::setting;
    // 0, or the version from which the item is no longer saved: lists of
    // earlier versions still hold it and are read with it, later ones lack
    // it, and runs neither write it nor merge it.
    int dropped = 0;
};

// Whether a list of this version holds the item.
bool held_in(const ItemRow& row, int version) { return row.since <= version && (row.dropped == 0 || version < row.dropped); }

// A worksheet's saved state: one value per line.
template <auto Member>
constexpr ItemRow worksheet(const char* name) {
    return {name, [](const SavedWork& w, ValueText& out) { write_lines(out, w.worksheets.*Member); },
            [](SavedWork& w, ValueReader& in) { return read_lines(in, (w.worksheets.*Member).ref()); }, 1,
            Kind::values};
}

void write_value_modes(const SavedWork& w, ValueText& out);
const char* read_value_modes(SavedWork& w, ValueReader& in);

const char* read_programmed_keys(SavedWork& w, ValueReader& in) {
    LastingState& c = w.calculator;
    // The keys in the value replace those the work had; they are not added to them.
    c.programmed_keys = {};
    c.programmed_key_count = 0;
    std::string_view entry;
    while (in.next(entry)) {
        if (c.programmed_key_count == static_cast<int>(c.programmed_keys.size()))
            return "more than ten programmed keys";
        // XXXX:TEXT, the key word and the display text it was given.
        std::uint8_t word[2];
        // Five characters are enough, as the display text may be empty. "3B00:AB" gives the key
        // word 0x3B00 and the text AB.
        if (entry.size() < 5 || entry[4] != ':' || !parse_hex(entry.substr(0, 4), word, 2))
            return "a programmed key is not XXXX:TEXT";
        const std::string_view text = entry.substr(5);
        if (text.size() > 21) return "a programmed key's text is longer than 21 characters";
        ProgrammedKey& key = c.programmed_keys[static_cast<std::size_t>(c.programmed_key_count++)];
        // Clearing the key first leaves zeros behind a short text, and the writer stops at the
        // first zero.
        key = {};
        key.key_word = static_cast<std::uint16_t>(word[0] << 8 | word[1]);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Bytes beyond ASCII fail here whether char is signed or not: signed they are negative
            // and so below the blank, unsigned they are above '~'.
            if (text[i] <= ' ' || text[i] > '~') return "a programmed key's text holds a character that is not shown";
            key.text[i] = text[i];
        }
    }
    // The loop also ends at an empty word, and at_end() tells that from the true end.
    if (!in.at_end()) return "a programmed key is empty";
    return nullptr;
}

// A name's position is its GridOwner value in both directions, so the order must follow the enum.
constexpr const char* kGridOwners[] = {"none", "irr", "discounted_cash_flow", "statistics"};

// The data grid: its owner, the 88 cells and the two bottom-line inputs
// with their presence flags, and the three results.
void write_grid(const SavedWork& w, ValueText& out) {
    const GridList& g = w.worksheets.grid;
    // An owner outside the table is written as none, which keeps the index in range.
    out.word(kGridOwners[static_cast<std::size_t>(g.owner) < std::size(kGridOwners) ? static_cast<std::size_t>(g.owner) : 0]);
    // Entries go out by entry number, the order in which read_grid stores them again.
    for (int e = 0; e < grid_entry::count; ++e) {
        const Real40& v = e < grid_entry::cell_count ? g.cells[static_cast<std::size_t>(e)]
                          : e == grid_entry::investment ? g.investment
                                                        : g.discount_rate;
        out.flagged(g.is_present(e), v);
    }
    for (const Real40* r : {&g.result, &g.mean, &g.standard_error}) out.number(*r);
}

const char* read_grid(SavedWork& w, ValueReader& in) {
    GridList& g = w.worksheets.grid;
    std::string_view owner;
    if (!in.next(owner)) return "the grid has no owner";
    std::size_t o = 0;
    while (o < std::size(kGridOwners) && owner != kGridOwners[o]) ++o;
    if (o == std::size(kGridOwners)) return "the grid's owner is not none, irr, discounted_cash_flow or statistics";
    g.owner = static_cast<GridOwner>(o);
    for (int e = 0; e < grid_entry::count; ++e) {
        bool present = false;
        if (const char* bad = read_flagged(in, present, g.value(e))) return bad;
        g.set_present(e, present);
    }
    // The results have no presence flag, so each is a bare word of ten digits, in the order
    // write_grid uses.
    for (Real40* r : {&g.result, &g.mean, &g.standard_error}) {
        std::string_view v;
        if (!in.next(v)) return kCount;
        if (!parse_hex(v, r->bytes.data(), r->bytes.size())) return "a number is not ten hex digits";
    }
    return nullptr;
}

constexpr ItemRow kItems[] = {
    worksheet<&SavedStates::simple_interest>("simple_interest"),
    worksheet<&SavedStates::loan>("loan"),
    worksheet<&SavedStates::savings>("savings"),
    worksheet<&SavedStates::leasing>("leasing"),
    worksheet<&SavedStates::break_even>("break_even"),
    worksheet<&SavedStates::percent>("percent"),
    worksheet<&SavedStates::metric>("metric"),
    worksheet<&SavedStates::bond>("bond"),
    worksheet<&SavedStates::investment>("investment"),
    worksheet<&SavedStates::depreciation>("depreciation"),
    worksheet<&SavedStates::real_estate>("real_estate"),
    worksheet<&SavedStates::ira>("ira"),
    worksheet<&SavedStates::buy_or_lease>("buy_or_lease"),
    {"grid", write_grid, read_grid, 1, Kind::values},
    {"memories",
     [](const SavedWork& w, ValueText& out) { write_flagged(out, w.calculator.memories, w.calculator.memory_used); },
     [](SavedWork& w, ValueReader& in) { return read_flagged(in, w.calculator.memories, w.calculator.memory_used); },
     1, Kind::values},
    // The SUM was saved until version 3. Every calculator screen starts with
    // the SUM at zero, so a saved SUM never came back; it is read from older
    // lists and left alone.
    {"sum", [](const SavedWork&, ValueText&) {},
     [](SavedWork&, ValueReader& in) {
         bool used = false;
         Real40 sum{};
         return read_flagged(in, used, sum);
     },
     1, Kind::values, 4},
    {"programmed_keys",
     [](const SavedWork& w, ValueText& out) {
         for (int i = 0; i < w.calculator.programmed_key_count; ++i) {
             const ProgrammedKey& key = w.calculator.programmed_keys[static_cast<std::size_t>(i)];
             const std::uint8_t word[2] = {static_cast<std::uint8_t>(key.key_word >> 8),
                                           static_cast<std::uint8_t>(key.key_word)};
             if (i != 0) out.put(' ');
             out.hex(word, 2);
             out.put(':');
             for (std::size_t c = 0; c < 21 && key.text[c] != '\0'; ++c) out.put(key.text[c]);
         }
     },
     read_programmed_keys},
    {"number_base",
     [](const SavedWork& w, ValueText& out) { out.word(w.calculator.number_base == 16 ? "16" : "10"); },
     [](SavedWork& w, ValueReader& in) -> const char* {
         std::string_view v;
         if (!in.next(v) || (v != "10" && v != "16")) return "the number base is not 10 or 16";
         w.calculator.number_base = v == "16" ? 16 : 10;
         return nullptr;
     }},
    {"number_mode",
     [](const SavedWork& w, ValueText& out) { out.word(w.number_mode == NumberMode::precise ? "precise" : "classic"); },
     [](SavedWork& w, ValueReader& in) -> const char* {
         std::string_view v;
         if (!in.next(v) || (v != "classic" && v != "precise")) return "the number mode is not classic or precise";
         w.number_mode = v == "precise" ? NumberMode::precise : NumberMode::classic;
         return nullptr;
     },
     2, Kind::mode},
    // The words of values last changed in the precise mode: NAME:HEX, the
    // bits of an item's words as a hex number (bit 0 its first word), for
    // the items that have any.
    {"precise_values", write_value_modes, read_value_modes, 3, Kind::value_modes},
    {"selected_port",
     [](const SavedWork& w, ValueText& out) { out.word(port_word(w.selected_port)); },
     [](SavedWork& w, ValueReader& in) -> const char* {
         std::string_view v;
         if (!in.next(v)) return "no port is named";
         for (std::uint8_t p = port::lpt1; p <= port::off; ++p)
             if (v == port_word(p)) {
                 w.selected_port = p;
                 return nullptr;
             }
         return "the port is not LPT1, LPT2, COM1, COM2 or Off";
     }},
};

constexpr std::size_t kValueModesItem = [] {
    std::size_t row = 0;
    while (kItems[row].kind != Kind::value_modes) ++row;
    return row;
}();
static_assert(std::size(kItems) <= std::tuple_size_v<PreciseWords>);

std::size_t row_named(std::string_view name) {
    std::size_t row = 0;
    while (row < std::size(kItems) && name != kItems[row].name) ++row;
    return row;
}

void write_value_modes(const SavedWork& w, ValueText& out) {
    for (std::size_t row = 0; row < std::size(kItems); ++row) {
        const std::bitset<128>& bits = w.precise_words[row];
        if (kItems[row].kind != Kind::values || bits.none()) continue;
        if (out.text().size() != 0) out.put(' ');
        for (const char* c = kItems[row].name; *c != '\0'; ++c) out.put(*c);
        out.put(':');
        int top = 127;
        while (!bits[static_cast<std::size_t>(top)]) --top;
        for (int nibble = top / 4; nibble >= 0; --nibble) {
            unsigned v = 0;
            for (int b = 3; b >= 0; --b) v = v << 1 | (bits[static_cast<std::size_t>(4 * nibble + b)] ? 1u : 0u);
            out.put(kHex[v]);
        }
    }
}

const char* read_value_modes(SavedWork& w, ValueReader& in) {
    constexpr const char* kBad = "a value's mode is not NAME:HEX of an item that holds values";
    w.precise_words = {};
    std::string_view entry;
    while (in.next(entry)) {
        const auto colon = entry.find(':');
        if (colon == std::string_view::npos) return kBad;
        const std::size_t row = row_named(entry.substr(0, colon));
        const std::string_view hex = entry.substr(colon + 1);
        if (row == std::size(kItems) || kItems[row].kind != Kind::values || hex.empty() || hex.size() > 32)
            return kBad;
        std::bitset<128>& bits = w.precise_words[row];
        if (bits.any()) return "an item's value modes are given twice";
        for (std::size_t i = 0; i < hex.size(); ++i) {
            const int v = hex_digit(hex[i]);
            if (v < 0) return kBad;
            const std::size_t nibble = hex.size() - 1 - i;
            for (std::size_t b = 0; b < 4; ++b) bits[4 * nibble + b] = ((v >> b) & 1) != 0;
        }
    }
    return nullptr;
}

// The words of a value: the next one, or false after the last.
class Words {
public:
    explicit Words(std::string_view text) : rest_(text) {}
    bool next(std::string_view& w) {
        if (done_) return false;
        const auto blank = rest_.find(' ');
        w = rest_.substr(0, blank);
        done_ = blank == std::string_view::npos;
        if (!done_) rest_ = rest_.substr(blank + 1);
        return true;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// A word that holds a number: a known line or used memory, or a result.
bool holds_number(std::string_view w) { return (w.size() == 11 && w[0] == 'K') || (w.size() == 10 && hex_digit(w[0]) >= 0); }

}  // namespace

void write_saved_items(const SavedWork& work, SavedItemSink& sink) {
    for (const ItemRow& row : kItems) {
        if (!held_in(row, saved_work_version)) continue;
        ValueText text;
        row.write(work, text);
        sink.item(row.name, text.text());
    }
}

SavedItemsCheck read_saved_items(std::span<const SavedItem> items, SavedWork& work) {
    SavedWork staged = work;
    staged.number_mode = NumberMode::classic;  // work that does not say was saved before there was a choice
    staged.precise_words = {};
    std::array<bool, std::size(kItems)> seen{};
    for (std::size_t i = 0; i < items.size(); ++i) {
        std::size_t row = 0;
        while (row < std::size(kItems) && items[i].name != kItems[row].name) ++row;
        if (row == std::size(kItems)) return {"no such item", i};
        if (seen[row]) return {"the item is given twice", i};
        seen[row] = true;
        ValueReader in(items[i].value);
        if (const char* bad = kItems[row].read(staged, in)) return {bad, i};
        if (!in.at_end()) return {"the value goes on after its end", i};
    }
    if (!seen[kValueModesItem] && staged.number_mode == NumberMode::precise) {
        // Work saved before the values' modes were kept was computed whole in
        // the mode it names.
        for (std::size_t row = 0; row < std::size(kItems); ++row)
            if (kItems[row].kind == Kind::values) staged.precise_words[row].set();
    }
    // An item no longer saved holds no values of either mode.
    for (std::size_t row = 0; row < std::size(kItems); ++row)
        if (!held_in(kItems[row], saved_work_version)) staged.precise_words[row].reset();
    work = staged;
    return {};
}

const char* missing_saved_item(std::span<const SavedItem> items, int version) {
    for (const ItemRow& row : kItems) {
        if (!held_in(row, version)) continue;
        bool found = false;
        for (const SavedItem& item : items) found = found || item.name == row.name;
        if (!found) return row.name;
    }
    return nullptr;
}

void merge_saved_work(const SavedWork& read, const SavedWork& now, SavedWork& into, SavedItemNames& replaced) {
    static_assert(std::size(kItems) <= std::tuple_size_v<decltype(SavedItemNames::names)>);
    for (std::size_t r = 0; r < std::size(kItems); ++r) {
        const ItemRow& row = kItems[r];
        if (row.kind == Kind::value_modes) continue;  // they go with their values, below
        if (!held_in(row, saved_work_version)) continue;
        ValueText was, is, other;
        row.write(read, was);
        row.write(now, is);
        // A mode only inherited is no change; a chosen one is, also where it is the one read.
        const bool changed = row.kind == Kind::mode ? now.number_mode_chosen : is.text() != was.text();
        if (!changed) continue;
        row.write(into, other);
        if (other.text() != was.text() && other.text() != is.text()) replaced.names[replaced.count++] = row.name;
        // The item's own text always reads back.
        ValueReader in(is.text());
        row.read(into, in);
        if (row.kind == Kind::values) into.precise_words[r] = now.precise_words[r];
    }
}

void mark_computed_values(const SavedWork& before, SavedWork& now, NumberMode mode) {
    for (std::size_t r = 0; r < std::size(kItems); ++r) {
        if (kItems[r].kind != Kind::values) continue;
        ValueText was, is;
        kItems[r].write(before, was);
        kItems[r].write(now, is);
        std::bitset<128> marks = before.precise_words[r];
        Words a(was.text()), b(is.text());
        std::string_view wa, wb;
        for (std::size_t i = 0; i < marks.size() && a.next(wa) && b.next(wb); ++i)
            if (wa != wb) marks[i] = mode == NumberMode::precise;
        now.precise_words[r] = marks;
    }
}

SavedItemNames items_from_the_other_mode(const SavedWork& work, NumberMode mode) {
    SavedItemNames names;
    const SavedWork fresh;
    for (std::size_t r = 0; r < std::size(kItems); ++r) {
        if (kItems[r].kind != Kind::values) continue;
        ValueText new_run, is;
        kItems[r].write(fresh, new_run);
        kItems[r].write(work, is);
        Words a(new_run.text()), b(is.text());
        std::string_view wa, wb;
        for (std::size_t i = 0; i < work.precise_words[r].size() && a.next(wa) && b.next(wb); ++i) {
            if (wa == wb || !holds_number(wb)) continue;
            if (work.precise_words[r][i] != (mode == NumberMode::precise)) {
                names.names[names.count++] = kItems[r].name;
                break;
            }
        }
    }
    return names;
}

}  // namespace fincalc
