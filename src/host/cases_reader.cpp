/*
 * Splits a stream into CSV rows, one a call, looking no further than one byte ahead. A malformed
 * row is still read to its end and handed back with its error set, which lets the caller go on
 * with the row after it. The row count and the first-call flag carry over between calls.
 */
#include "host/cases_reader.h"

namespace fincalc::host {

int CasesReader::get() { return in_.get(); }

bool CasesReader::next(CasesRow& row) {
    row = {};
    if (!started_) {
        started_ = true;
        if (in_.peek() == 0xEF) {
            const std::string bom = "\xEF\xBB\xBF";
            std::size_t matched = 0;
            // peek gives 0 to 255, so the mark's byte must be compared unsigned; as a signed char
            // it would be negative and not match.
            while (matched < 3 && in_.peek() == static_cast<unsigned char>(bom[matched])) {
                in_.get();
                ++matched;
            }
            if (matched != 3) row.error = "a byte-order mark cut short";
        }
    }
    for (;;) {
        int c = get();
        if (c == EOF) return false;
        // Empty rows count too: with a blank second row the first plan is row 3. Line ends inside
        // quotes do not count.
        ++rows_;
        row.number = rows_;
        if (c == '\n' || (c == '\r' && in_.peek() == '\n')) {  // an empty row
            if (c == '\r') get();
            continue;
        }
        std::string field;
        bool quoted = false, was_quoted = false;
        for (;; c = get()) {
            if (quoted) {
                if (c == EOF) {
                    row.error = "a quoted field is not closed";
                    row.fields.push_back(field);
                    return true;
                }
                if (c == '"') {
                    if (in_.peek() == '"') {
                        get();
                        field += '"';
                    } else {
                        quoted = false;
                    }
                } else {
                    field += static_cast<char>(c);
                }
                continue;
            }
            // Input that stops without a line end still gives its last row, and "a," gives two
            // fields, the second empty. A CR with no LF after it is data.
            if (c == EOF || c == '\n' || c == ',' || (c == '\r' && in_.peek() == '\n')) {
                row.fields.push_back(field);
                field.clear();
                was_quoted = false;
                if (c == ',') continue;
                if (c == '\r') get();
                return true;
            }
            if (c == '"' && field.empty() && !was_quoted) {
                quoted = was_quoted = true;
            } else if (was_quoted || c == '"') {
                // The first of these two messages is kept while reading goes on to the row's end.
                if (row.error.empty())
                    row.error = was_quoted ? "text after a quoted field's closing quote" : "a quote inside a field that is not quoted";
                field += static_cast<char>(c);
            } else {
                field += static_cast<char>(c);
            }
        }
    }
}

}  // namespace fincalc::host
