#pragma once
// Paging a table on the screen: twenty rows (or fewer) at a time from screen
// row 3, with HOME, PGUP, PGDN and END, until ESC or ENTER. The schedule
// tables and the depreciation schedule page this way.
#include <cstdint>

#include "shell/keyboard.h"
#include "shell/screen.h"

namespace fincalc {

// A table as the pager sees it: rows made one at a time from the first, and
// a count of the rows made (rows past the end still count).
class PagedTable {
public:
    virtual ~PagedTable() = default;
    // The first row next, the count 0.
    virtual void start() = 0;
    // The next row, on screen row `row` when show is set; past the end only
    // counted.
    virtual void next_row(bool show, int row) = 0;
    // The last row has been made.
    virtual bool ended() const = 0;
    virtual int rows_made() const = 0;
    // From the start up to count rows made, none shown. By default row by
    // row; a table that can jump does so.
    virtual void skip_to(int count);
    // How many rows the whole table has. By default made silently from the
    // start; the table is at its start again afterwards.
    virtual int row_count();
    // A page is about to be drawn from the next row. By default nothing; a
    // table whose pages always start at its next row (so that rows counted
    // past its end on one page are not counted again on the next) drops
    // them from its count here.
    virtual void begin_page() {}
};

struct PageLayout {
    int rows = 20;            // rows on a page, from screen row 3
    bool paging_keys = true;  // false: one page, any key leaves it
};

// The top rows of the four boxes that name the paging keys, at column 70.
struct PagingBoxRows {
    std::uint8_t home, pgup, pgdn, end;
};
void draw_paging_boxes(Screen& screen, PagingBoxRows rows);

// Shows t page by page in columns 0-69 until the user leaves: ESC or ENTER
// (with paging keys), any key (without). While a page is drawn a waiting
// ESC or ENTER leaves at once, and a paging key ends the drawing (the rest of
// the page is only made) and acts. Keys typed after it wait for the next
// page, so each paging key acts once.
void show_table_pages(Screen& screen, KeyRing& keys, PagedTable& t, PageLayout layout = {});

}  // namespace fincalc
