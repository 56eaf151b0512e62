// The data grid and its three worksheets (menu letters H, K and E).
#include "worksheets/analysis/data_grid.h"

#include <array>
#include <span>
#include <string_view>

#include "numeric/convert.h"
#include "shell/number_field.h"
#include "worksheets/analysis/grid_results.h"
#include "worksheets/framework/utility_frame.h"

namespace fincalc {

namespace {

constexpr int rows_per_column = 22;
constexpr int last_cell = grid_entry::cell_count - 1;
constexpr std::uint8_t bottom_row = 23;
constexpr int cell_places = 4;

constexpr int column_of(int cell) { return cell / rows_per_column; }
constexpr int row_of(int cell) { return cell % rows_per_column; }
constexpr bool is_cell(int entry) { return entry < grid_entry::cell_count; }

// A text of the bottom line.
struct BottomText {
    std::uint8_t column = 0;
    const char* text = nullptr;
};

// A result the bottom line shows: where, and which value of the list.
struct ResultField {
    Real40 GridList::*value;
    std::uint8_t right_end;
    std::uint8_t left_limit;
    std::uint8_t places;
    // Nonzero: the result that stands for "no answer" (the largest magnitude)
    // is shown as a whole "Overflow" in a field that reaches this far right,
    // over the "%" behind the field, which the next recompute writes again.
    std::uint8_t overflow_right_end = 0;
};

// The constant data of one grid worksheet and the two steps it has of its own.
struct GridForm {
    GridOwner owner = GridOwner::none;
    GridOwner marked_by_clear = GridOwner::none;  // Ctrl+C marks it owner, so entering again empties the list
    const char* instruction = "";
    std::array<BottomText, 2> bottom_line{};
    std::span<const int> inputs;  // the bottom-line entries it takes
    int start_entry = 0;
    int (*move)(int entry, GridMove move) = nullptr;
    // Computes the results into the list; false when there is nothing to show.
    // rates: how many rates of return the cash flows have (the precise IRR
    // search counts them; otherwise 0).
    bool (*compute)(GridList& list, NumberMode mode, int& rates) = nullptr;
    std::span<const ResultField> results;
};

constexpr const char* cash_flow_instruction = "Enter the cash flows. Use the arrow keys to move cursor.";

constexpr std::array<int, 1> irr_inputs{grid_entry::investment};
constexpr std::array<ResultField, 1> irr_results{{{&GridList::discount_rate, 54, 50, 2, 58}}};

constexpr GridForm irr_form{
    .owner = GridOwner::irr,
    .marked_by_clear = GridOwner::statistics,
    .instruction = cash_flow_instruction,
    .bottom_line = {{{0, "Investment:              Internal rate of return:      %"}}},
    .inputs = irr_inputs,
    .start_entry = grid_entry::investment,
    .move = irr_move,
    .compute = [](GridList& list, NumberMode mode, int& rates) { return search_internal_rate(list, mode, &rates); },
    .results = irr_results,
};

constexpr std::array<int, 2> discounted_cash_flow_inputs{grid_entry::investment, grid_entry::discount_rate};
constexpr std::array<ResultField, 1> discounted_cash_flow_results{{{&GridList::result, 78, 67, 2}}};

constexpr GridForm discounted_cash_flow_form{
    .owner = GridOwner::discounted_cash_flow,
    .marked_by_clear = GridOwner::statistics,
    .instruction = cash_flow_instruction,
    .bottom_line = {{{0, "Investment:              Discount rate:      %   Net present value:"}}},
    .inputs = discounted_cash_flow_inputs,
    .start_entry = grid_entry::investment,
    .move = discounted_cash_flow_move,
    .compute = [](GridList& list, NumberMode mode, int&) {
        compute_net_present_value(list, mode);
        return true;
    },
    .results = discounted_cash_flow_results,
};

constexpr std::array<ResultField, 2> statistics_results{{
    {&GridList::mean, 16, 5, 4},
    {&GridList::standard_error, 60, 49, 4},
}};

constexpr GridForm statistics_form{
    .owner = GridOwner::statistics,
    .marked_by_clear = GridOwner::irr,
    .instruction = "Enter the data values. Use the arrow keys to move cursor.",
    .bottom_line = {{{0, "Mean:"}, {40, "St. Err.:"}}},
    .inputs = {},
    .start_entry = 0,
    .move = statistics_move,
    .compute = [](GridList& list, NumberMode mode, int&) {
        compute_statistics(list, mode);
        return true;
    },
    .results = statistics_results,
};

// The cell in the same row of the next or previous grid column, wrapping.
constexpr int column_right(int cell) { return column_of(cell) == 3 ? cell - 66 : cell + 22; }
constexpr int column_left(int cell) { return column_of(cell) == 0 ? cell + 66 : cell - 22; }
constexpr int top_of_column(int cell) { return column_of(cell) * rows_per_column; }
constexpr int bottom_of_column(int cell) { return top_of_column(cell) + rows_per_column - 1; }

// The moves the three worksheets share on a cell; up and down are their own.
int common_cell_move(int cell, GridMove move) {
    switch (move) {
    case GridMove::left: return column_left(cell);
    case GridMove::right: return column_right(cell);
    case GridMove::page_up: return top_of_column(cell);
    case GridMove::page_down: return bottom_of_column(cell);
    case GridMove::home: return 0;
    case GridMove::end: return last_cell;
    default: return cell;
    }
}

// The screen of one grid worksheet while it runs.
class GridScreen {
public:
    GridScreen(Worksheets& ws, const GridForm& form)
        : ws_(ws), screen_(ws.screen), list_(ws.saved.grid), form_(form) {}

    void run() {
        for (;;) {
            enter();
            if (!key_loop()) return;
            list_.owner = form_.marked_by_clear;  // Ctrl+C: entering again empties the list
        }
    }

private:
    int base() const { return ws_.calculator.lasting.number_base; }

    void enter() {
        ws_.calculator.function_number = function::four_function;
        if (list_.owner != GridOwner::none && list_.owner != form_.owner) list_.empty();
        list_.owner = form_.owner;
        draw_frame();
        show_all();
    }

    void draw_frame() {
        draw_utility_frame(screen_);
        ws_.calculator.show_row_24_marks();
        for (int cell = 0; cell < grid_entry::cell_count; ++cell) {
            const int number = cell + 1;
            const GridField f = grid_field(cell);
            const auto at = [&](int column) { return Position{f.row, static_cast<std::uint8_t>(column)}; };
            const int label = f.column - 3;
            if (number >= 10) screen_.write_cell(at(label), static_cast<std::uint8_t>('0' + number / 10), attr::label);
            screen_.write_cell(at(label + 1), static_cast<std::uint8_t>('0' + number % 10), attr::label);
            screen_.write_cell(at(label + 2), '.', attr::label);
        }
        screen_.write_text({0, 11}, form_.instruction, attr::label);
        write_bottom_line(false);
    }

    // The bottom line's texts in 0Fh. With keep_inputs the columns of the
    // input fields are left as they are, so that only the labels are written
    // again (a result's "Overflow" begins left of its field, over the label).
    void write_bottom_line(bool keep_inputs) {
        for (const BottomText& t : form_.bottom_line) {
            if (t.text == nullptr) continue;
            for (int i = 0; t.text[i] != '\0'; ++i) {
                const int column = t.column + i;
                if (keep_inputs && in_input_field(column)) continue;
                screen_.write_cell({bottom_row, static_cast<std::uint8_t>(column)},
                                   static_cast<std::uint8_t>(t.text[i]), attr::value);
            }
        }
    }

    bool in_input_field(int column) const {
        for (const int entry : form_.inputs) {
            const GridField f = grid_field(entry);
            if (column >= f.column && column < f.column + f.width) return true;
        }
        return false;
    }

    void show_entry(int entry) {
        const GridField f = grid_field(entry);
        show_number_in_field(screen_, list_.value(entry), f.row, f.right_end, f.left_limit, f.places, base(),
                             function::four_function, ws_.calculator.number_mode);
        // A cell's left limit is the "." of its label, which the field blanks.
        if (is_cell(entry)) screen_.write_cell({f.row, f.left_limit}, '.', attr::label);
    }

    void show_all() {
        for (int cell = 0; cell < grid_entry::cell_count; ++cell)
            if (list_.is_present(cell)) show_entry(cell);
        recompute_and_show();
        for (const int entry : form_.inputs)
            if (list_.is_present(entry)) show_entry(entry);
    }

    void recompute_and_show() {
        int rates = 0;
        if (!form_.compute(list_, ws_.calculator.number_mode, rates)) return;
        write_bottom_line(true);
        if (form_.owner == GridOwner::irr && ws_.calculator.number_mode == NumberMode::precise) show_rates_note(rates);
        for (const ResultField& r : form_.results) {
            const Real40& value = list_.*r.value;
            const bool whole_overflow = r.overflow_right_end != 0 && value == k::largest;
            if (r.overflow_right_end != 0 && !whole_overflow) {
                // What an earlier "Overflow" left behind the "%".
                screen_.clear_window({bottom_row, static_cast<std::uint8_t>(r.right_end + 2)},
                                     {bottom_row, r.overflow_right_end}, attr::cleared);
            }
            show_number_in_field(screen_, value, bottom_row, whole_overflow ? r.overflow_right_end : r.right_end,
                                 whole_overflow ? r.left_limit - 1 : r.left_limit, r.places, base(),
                                 function::four_function, ws_.calculator.number_mode);
        }
    }

    // The precise IRR shows the rate of smallest magnitude; where the cash
    // flows have more, the bottom line says how many, right of the "%".
    void show_rates_note(int rates) {
        constexpr std::uint8_t note_column = 60;
        screen_.clear_window({bottom_row, note_column}, {bottom_row, 79}, attr::cleared);
        if (rates < 2) return;
        constexpr char kFirst[] = "smallest of ";
        std::array<char, 32> note{};
        std::size_t n = 0;
        for (const char c : std::string_view(kFirst)) note[n++] = c;
        if (rates >= 10) note[n++] = static_cast<char>('0' + rates / 10 % 10);
        note[n++] = static_cast<char>('0' + rates % 10);
        for (const char c : std::string_view(" rates")) note[n++] = c;
        screen_.write_text({bottom_row, note_column}, note.data(), attr::label);
    }

    void blank_field(int entry) {
        const GridField f = grid_field(entry);
        screen_.clear_window({f.row, f.column}, {f.row, static_cast<std::uint8_t>(f.column + f.width - 1)},
                             attr::cleared);
    }

    // After an edit that stored nothing but changed what the field shows (a
    // sign alone, a text taken back, Del on a bottom-line input): the field
    // shows what the entry holds again, so that no number stands on the
    // screen that the results do not use.
    void show_stored(int entry) {
        if (list_.is_present(entry))
            show_entry(entry);
        else
            blank_field(entry);
    }

    // Applies a finished edit to entry: a new value, a replaced one, or
    // (Del, on a cell only) a deleted cell; then the results.
    void store(int entry, bool del) {
        if (del) {
            blank_field(entry);
            if (!list_.is_present(entry)) return;
            list_.set_present(entry, false);
            list_.value(entry) = k::zero;
        } else {
            list_.set_present(entry, true);
            list_.value(entry) = text_to_number(ws_.field_editor.input_text(), base(), ws_.calculator.number_mode);
        }
        recompute_and_show();
    }

    // One edit after another until ESC (false) or Ctrl+C (true).
    bool key_loop() {
        int entry = form_.start_entry;
        for (;;) {
            const GridField f = grid_field(entry);
            const std::uint16_t key_word =
                ws_.field_editor.edit(screen_, ws_.keys, {f.row, f.column}, f.width, true);
            const std::uint8_t c = key::character(key_word);
            if (c == 0x03) return true;
            if (c == 0x1B) return false;
            // Del deletes a cell; the bottom-line inputs are only overwritten.
            const bool del = key_word == key::del;
            if (del ? is_cell(entry) : ws_.field_editor.has_text())
                store(entry, del);
            else if (ws_.field_editor.changed)
                show_stored(entry);
            entry = form_.move(entry, grid_move(key_word));
        }
    }

    Worksheets& ws_;
    Screen& screen_;
    GridList& list_;
    const GridForm& form_;
};

}  // namespace

GridField grid_field(int entry) {
    if (entry == grid_entry::investment) return {bottom_row, 12, 12, 23, 12, 2};
    if (entry == grid_entry::discount_rate) return {bottom_row, 40, 5, 44, 40, 2};
    const auto column = static_cast<std::uint8_t>(3 + 20 * column_of(entry));
    return {static_cast<std::uint8_t>(row_of(entry) + 1), column, 16, static_cast<std::uint8_t>(column + 15),
            static_cast<std::uint8_t>(column - 1), cell_places};
}

GridMove grid_move(std::uint16_t key_word) {
    if (key::character(key_word) == 0x0D) return GridMove::down;
    if (key::character(key_word) != 0) return GridMove::none;
    switch (key::scan(key_word)) {
    case key::scan_up: return GridMove::up;
    case key::scan_down: return GridMove::down;
    case key::scan_left: return GridMove::left;
    case key::scan_right: return GridMove::right;
    case key::scan_pgup: return GridMove::page_up;
    case key::scan_pgdn: return GridMove::page_down;
    case key::scan_home: return GridMove::home;
    case key::scan_end: return GridMove::end;
    default: return GridMove::none;
    }
}

int irr_move(int entry, GridMove move) {
    if (entry == grid_entry::investment) {
        switch (move) {
        case GridMove::up:
        case GridMove::down:
        case GridMove::page_up:
        case GridMove::home: return 0;
        case GridMove::page_down: return rows_per_column - 1;
        case GridMove::end: return last_cell;
        default: return entry;  // Left and Right stay
        }
    }
    switch (move) {
    case GridMove::up: return row_of(entry) == 0 ? grid_entry::investment : entry - 1;
    case GridMove::down: return row_of(entry) == rows_per_column - 1 ? grid_entry::investment : entry + 1;
    default: return common_cell_move(entry, move);
    }
}

int discounted_cash_flow_move(int entry, GridMove move) {
    if (!is_cell(entry)) {
        // Every arrow switches between the two inputs; PgUp and PgDn from the
        // Discount rate go to grid column 3, below it.
        const bool on_investment = entry == grid_entry::investment;
        const int column_top = on_investment ? 0 : 2 * rows_per_column;
        switch (move) {
        case GridMove::up:
        case GridMove::down:
        case GridMove::left:
        case GridMove::right: return on_investment ? grid_entry::discount_rate : grid_entry::investment;
        case GridMove::page_up: return column_top;
        case GridMove::page_down: return column_top + rows_per_column - 1;
        case GridMove::home: return 0;
        case GridMove::end: return last_cell;
        default: return entry;
        }
    }
    // Off the top or bottom of a column: the input below it.
    const int below = column_of(entry) < 2 ? grid_entry::investment : grid_entry::discount_rate;
    switch (move) {
    case GridMove::up: return row_of(entry) == 0 ? below : entry - 1;
    case GridMove::down: return row_of(entry) == rows_per_column - 1 ? below : entry + 1;
    default: return common_cell_move(entry, move);
    }
}

int statistics_move(int entry, GridMove move) {
    switch (move) {
    case GridMove::up: return entry == 0 ? last_cell : entry - 1;
    case GridMove::down: return entry == last_cell ? 0 : entry + 1;
    default: return common_cell_move(entry, move);
    }
}

void run_irr_worksheet(Worksheets& ws) { GridScreen(ws, irr_form).run(); }
void run_discounted_cash_flow_worksheet(Worksheets& ws) { GridScreen(ws, discounted_cash_flow_form).run(); }
void run_statistics_worksheet(Worksheets& ws) { GridScreen(ws, statistics_form).run(); }

}  // namespace fincalc
