/*
 * Runs the calculator from its banner to its end through DOS. run() checks the DOS version,
 * settles display and printer port, then enters the calculator screen, where main_menu() reads
 * letters and dispatch() runs one function at a time until ESC. The worksheets, the calculator and
 * the printer hold the state that saved_work() gathers and restore_saved_work() puts back.
 * Restoring has to come before run(), because the port is selected during start-up.
 */
#include "app/program.h"

#include "app/menu_letters.h"
#include "shell/cp437.h"
#include "worksheets/analysis/bond.h"
#include "worksheets/analysis/data_grid.h"
#include "worksheets/analysis/depreciation.h"
#include "worksheets/analysis/investment.h"
#include "worksheets/personal/personal_worksheets.h"
#include "worksheets/tvm/break_even.h"
#include "worksheets/tvm/schedule.h"
#include "worksheets/tvm/tvm_worksheets.h"
#include "worksheets/utility/dates.h"
#include "worksheets/utility/metric.h"
#include "worksheets/utility/percent.h"

namespace fincalc {

namespace {

// The main menu: a letter box per function, drawn with capitals highlighted.
constexpr auto kMenuBlock = CP437_TEXT(
    "┌ a ───────────┐   ┌ b ──────────┐   ┌ c ───────────┐   ┌ d ────┐\r"
    "│     FOUR     │   │    METRIC   │   │      %       │   │ DATES │\r"
    "│   FUNCTION   │   │  CONVERSION │   │ CALCULATIONS │   └───────┘\r"
    "└──────────────┘   └─────────────┘   └──────────────┘\r"
    "\r"
    "┌ e ───────────┐   ┌ f ──────────┐   ┌ g ───────────┐   ┌ h ────┐\r"
    "│  STATISTICS  │   │   LEASING   │   │  SCIENTIFIC  │   │  IRR  │\r"
    "└──────────────┘   └─────────────┘   └──────────────┘   └───────┘\r"
    "\r"
    "┌ i ───────────┐   ┌ j ──────────┐   ┌ k ───────────┐   ┌ l ────┐\r"
    "│    SIMPLE    │   │     LOAN    │   │  DISCOUNTED  │   │ BOND  │\r"
    "│   INTEREST   │   │ AMORTIZATION│   │  CASH  FLOW  │   └───────┘\r"
    "└──────────────┘   └─────────────┘   └──────────────┘\r"
    "\r"
    "┌ m ───────────┐   ┌ n ──────────┐   ┌ o ───────────┐   ┌ p ────┐\r"
    "│ DEPRECIATION │   │   SAVINGS   │   │ REAL  ESTATE │   │  IRA  │\r"
    "└──────────────┘   └─────────────┘   └──────────────┘   └───────┘\r"
    "\r"
    "┌ q ───────────┐   ┌ r ──────────┐   ┌ s ───────────┐\r"
    "│ BUYING  vs   │   │  INVESTMENT │   │  BREAK EVEN  │        ┌ esc ──────────┐\r"
    "│      LEASING │   │   ANALYSIS  │   │   ANALYSIS   │        │ Exit from     │\r"
    "└──────────────┘   └─────────────┘   └──────────────┘        │    Calculator │\r"
    "                                                             └───────────────┘");

// The $ ends the text for the DOS print call and is not printed itself.
constexpr char kDosTooOld[] = "\n\rThis program requires DOS 2.0 or later.$";
constexpr char kAlreadyRunning[] = "fincalc is already running on this terminal.\r\n$";

// The top bit of a word in the BIOS data area; the other bits of that word are kept as they are.
constexpr std::uint16_t kActiveFlag = 0x8000;

}  // namespace

// The members are built in the order the class declares them, and later ones take references to
// earlier ones, so screen_ and keys_ must stay ahead of printer_, calculator_, worksheets_ and
// help_. The snapshot in before_ gives a new run something to compare with when its work is saved.
Program::Program(VirtualPC& pc, std::optional<NumberMode> mode)
    : pc_(pc), screen_(pc), keys_(pc), printer_(screen_, keys_), calculator_(screen_, keys_, printer_),
      worksheets_(calculator_), help_(screen_, keys_) {
    calculator_.number_mode = mode.value_or(NumberMode::classic);
    mode_chosen_ = mode.has_value();
    keys_.set_help(&help_);
    worksheets_.schedule_tables = {show_schedule_table, print_schedule_table};
    before_.worksheets = worksheets_.saved;
    before_.calculator = calculator_.lasting;
}

void Program::run() {
    // The banner: "fincalc " and the version, CR LF, through DOS.
    char banner[32] = "fincalc ";
    std::size_t n = 8;
    // The bound keeps room for CR, LF and $: n stops at 28 at the latest, which puts them at 28 to
    // 30 of the 32 bytes. Version 0.1.0 ends at n = 13, with $ at index 15.
    for (const char* v = kVersion; *v != '\0' && n + 4 < sizeof banner; ++v) banner[n++] = *v;
    banner[n++] = '\r';
    banner[n++] = '\n';
    banner[n] = '$';
    pc_.dos_print_string(banner);
    if (pc_.dos_version().major < 2) {
        pc_.dos_print_string(kDosTooOld);
        pc_.dos_terminate();
        return;
    }
    screen_.decide_display_kind();
    printer_.detect_ports();
    // Only detect_ports() can tell whether the restored port exists here, so the choice waits
    // until after it. A missing port leaves the printer's own selection alone, and restored_port_
    // still remembers the wish.
    if (restored_port_ != port::off && printer_.port_installed(restored_port_)) printer_.set_selected_port(restored_port_);
    run_calculator_screen();
    pc_.dos_terminate();
}

SavedWork Program::saved_work() const {
    SavedWork w;
    w.worksheets = worksheets_.saved;
    w.calculator = calculator_.lasting;
    // A run without the port it was given back keeps that choice for the
    // next run that has the port, rather than turning it Off.
    const bool restored_missing = restored_port_ != port::off && !printer_.port_installed(restored_port_);
    // The remembered port is written back only while the selection is Off; a port selected during
    // this run takes its place.
    w.selected_port = restored_missing && printer_.selected_port() == port::off ? restored_port_ : printer_.selected_port();
    w.number_mode = calculator_.number_mode;
    w.number_mode_chosen = mode_chosen_;
    // Runs last, when w holds the current values, since it compares them with before_ to find what
    // this run changed.
    mark_computed_values(before_, w, calculator_.number_mode);
    return w;
}

// A mode given on the command line outranks the saved one. before_ takes the whole of w, so values
// left untouched from here on do not count as changed by this run.
void Program::restore_saved_work(const SavedWork& w) {
    worksheets_.saved = w.worksheets;
    calculator_.lasting = w.calculator;
    restored_port_ = w.selected_port;
    if (!mode_chosen_) calculator_.number_mode = w.number_mode;
    before_ = w;
}

// The active flag and the saved screen bracket the menu: the flag is set before the screen is
// touched and cleared after it is given back. When the flag is already set, nothing is saved,
// drawn or cleared, and run() goes on to end through DOS.
void Program::run_calculator_screen() {
    const std::uint16_t word = pc_.peek_word(bda::segment, bda::active_word);
    if ((word & kActiveFlag) != 0) {
        // Another calculator screen is up on this machine: leave it alone.
        pc_.dos_print_string(kAlreadyRunning);
        return;
    }
    pc_.poke_word(bda::segment, bda::active_word, static_cast<std::uint16_t>(word | kActiveFlag));
    screen_.save_screen();
    main_menu();
    // Has to come before restore_screen(), which replaces the picture the watcher is to see.
    if (last_screen_watcher_ != nullptr) last_screen_watcher_->last_screen(pc_);
    screen_.restore_screen();
    // The word is read afresh, so changes made to its other bits while the menu ran are not
    // overwritten with the earlier copy.
    pc_.poke_word(bda::segment, bda::active_word,
                  static_cast<std::uint16_t>(pc_.peek_word(bda::segment, bda::active_word) & ~kActiveFlag));
}

void Program::draw_menu() {
    screen_.hide_cursor();
    screen_.clear_window({0, 0}, {24, 79}, attr::cleared);
    // The bottom row is cleared a second time to give it the bar's colour, so this must follow the
    // full clear. The prompt's 30 characters start at column 25, which centres them.
    screen_.clear_window({24, 0}, {24, 79}, screen_.monochrome_mapping(attr::bar));
    screen_.write_block_text({0, 0}, kMenuBlock, attr::label);
    screen_.write_block_text({24, 25}, kMenuPrompt.data(), screen_.monochrome_mapping(attr::bar));
}

void Program::main_menu() {
    draw_menu();
    for (;;) {
        while (!keys_.key_waiting()) {
        }
        const std::uint8_t c = key::character(keys_.read_command_key());
        if (c == 0x1B) return;
        const std::uint8_t letter = upper_case(c);
        // The range test comes first, so other keys neither reach dispatch() nor cause a redraw.
        // After a function returns, its screen is still up and the menu is drawn again.
        if (is_menu_letter(letter) && dispatch(letter)) draw_menu();
    }
}

// Letter 0 stands for the menu, so without the reset the menu would go on showing the last
// function's help and answering to its help key.
bool Program::dispatch(std::uint8_t letter) {
    // The help key shows this function's help until it returns to the menu.
    help_.set_function(letter);
    const bool known = run_function(letter);
    help_.set_function(0);
    return known;
}

// Each function keeps control until its user leaves it. The cases must match the range in
// menu_letters.h: a letter inside the range without a case would return false, and its key would
// do nothing.
bool Program::run_function(std::uint8_t letter) {
    switch (letter) {
    case 'A':
        run_four_function_calculator(calculator_);
        return true;
    case 'B':
        run_metric_conversion(worksheets_);
        return true;
    case 'C':
        run_percent_worksheet(worksheets_);
        return true;
    case 'D':
        // Takes only the screen and the keys, unlike the other functions, so it is handed neither
        // the calculator nor the worksheets.
        run_date_calculations(screen_, keys_);
        return true;
    case 'E':
        run_statistics_worksheet(worksheets_);
        return true;
    case 'F':
        run_leasing_worksheet(worksheets_);
        return true;
    case 'G':
        run_scientific_calculator(calculator_);
        return true;
    case 'H':
        run_irr_worksheet(worksheets_);
        return true;
    case 'I':
        run_simple_interest_worksheet(worksheets_);
        return true;
    case 'J':
        run_loan_worksheet(worksheets_);
        return true;
    case 'K':
        run_discounted_cash_flow_worksheet(worksheets_);
        return true;
    case 'L':
        run_bond_worksheet(worksheets_);
        return true;
    case 'M':
        run_depreciation_worksheet(worksheets_);
        return true;
    case 'N':
        run_savings_worksheet(worksheets_);
        return true;
    case 'O':
        run_real_estate_worksheet(worksheets_);
        return true;
    case 'P':
        run_ira_worksheet(worksheets_);
        return true;
    case 'Q':
        run_buying_versus_leasing_worksheet(worksheets_);
        return true;
    case 'R':
        run_investment_worksheet(worksheets_);
        return true;
    case 'S':
        run_break_even_worksheet(worksheets_);
        return true;
    default:
        return false;
    }
}

}  // namespace fincalc
