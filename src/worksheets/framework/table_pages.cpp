/*
 * Shows a table page by page and turns keys into moves. Rows are made forwards from the first, so
 * going back means starting again and making unseen rows up to the wanted one; the table's own
 * count of rows made is the position. Each pass clears the area, makes a full page, waits for a
 * key if none came during the drawing, and places the table for the next pass.
 */
#include "worksheets/framework/table_pages.h"

#include "shell/cp437.h"

namespace fincalc {

namespace {

constexpr auto kHomeBox = CP437_TEXT(
    "┌────────┐\r"
    "│ HOME   │\r"
    "│  = TOP │\r"
    "└────────┘");
constexpr auto kPgUpBox = CP437_TEXT(
    "┌────────┐\r"
    "│ PGUP   │\r"
    "│  = UP  │\r"
    "└────────┘");
constexpr auto kPgDnBox = CP437_TEXT(
    "┌────────┐\r"
    "│ PGDN   │\r"
    "│  = DOWN│\r"
    "└────────┘");
constexpr auto kEndBox = CP437_TEXT(
    "┌────────┐\r"
    "│ END =  │\r"
    "│ BOTTOM │\r"
    "└────────┘");

constexpr std::uint8_t kBoxColumn = 70;

// Rows 3 to 22 hold 20 table rows; a layout with more would write below the area cleared for each
// page.
constexpr int kFirstRow = 3;
constexpr Position kPageTopLeft{kFirstRow, 0}, kPageBottomRight{22, 69};  // a page's area, whatever its rows
constexpr std::uint8_t kEscape = 0x1B, kEnter = 0x0D;

bool is_paging_key(std::uint16_t word) {
    const std::uint8_t c = key::character(word);
    // Extended keys carry character 0 or E0h. A keypad digit typed with Num Lock has the scan code
    // of a paging key but its own character, so it is refused.
    if (c != 0 && c != 0xE0) return false;
    const std::uint8_t s = key::scan(word);
    return s == key::scan_home || s == key::scan_pgup || s == key::scan_pgdn || s == key::scan_end;
}

bool leaves_table(std::uint16_t word) {
    const std::uint8_t c = key::character(word);
    return c == kEscape || c == kEnter;
}

}  // namespace

void draw_paging_boxes(Screen& screen, PagingBoxRows rows) {
    screen.write_text({rows.home, kBoxColumn}, kHomeBox, attr::label);
    screen.write_text({rows.pgup, kBoxColumn}, kPgUpBox, attr::label);
    screen.write_text({rows.pgdn, kBoxColumn}, kPgDnBox, attr::label);
    screen.write_text({rows.end, kBoxColumn}, kEndBox, attr::label);
}

// Moves forward only: with count rows already made it does nothing, so going back needs start()
// first.
void PagedTable::skip_to(int count) {
    while (rows_made() < count) next_row(false, 0);
}

int PagedTable::row_count() {
    start();
    while (!ended()) next_row(false, 0);
    const int rows = rows_made();
    start();
    return rows;
}

void show_table_pages(Screen& screen, KeyRing& keys, PagedTable& t, PageLayout layout) {
    for (;;) {
        screen.clear_window(kPageTopLeft, kPageBottomRight, attr::cleared);
        t.begin_page();
        std::uint16_t paging = 0;
        for (int r = 0; r < layout.rows; ++r) {
            // After a paging key the remaining rows are still made, unseen, so the count ends on a
            // full page and the PGUP sum below holds.
            t.next_row(paging == 0, kFirstRow + r);
            if (layout.paging_keys && paging == 0 && keys.key_waiting()) {
                const std::uint16_t word = keys.read_key();
                if (leaves_table(word)) return;
                if (is_paging_key(word)) paging = word;
            }
        }
        if (!layout.paging_keys) {
            keys.read_command_key();
            return;
        }
        while (paging == 0) {
            const std::uint16_t word = keys.read_command_key();
            if (leaves_table(word)) return;
            if (is_paging_key(word)) paging = word;
        }

        switch (key::scan(paging)) {
        case key::scan_pgup: {
            // The count stands after the page on view. With 20 rows a page, 60 made gives 20, and
            // rows 21-40 follow; 20 made gives -20, which leaves the table at its start.
            const int back = t.rows_made() - 2 * layout.rows;
            t.start();
            if (back > 0) t.skip_to(back);
            break;
        }
        case key::scan_home:
            t.start();
            break;
        case key::scan_end: {
            const int rows = t.row_count();
            // row_count() has put the table back at its start. Of 50 rows, 30 are skipped and
            // 31-50 shown; a table that fits one page needs no skip.
            if (rows > layout.rows) t.skip_to(rows - layout.rows);
            break;
        }
        default:
            break;  // PGDN: the next rows follow
        }
    }
}

}  // namespace fincalc
