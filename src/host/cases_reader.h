#pragma once
// The CSV of --cases: a header row naming lines, then one plan a row.
// Fields are separated by commas and may be quoted ("..." with "" for a
// quote, and commas or line ends inside); rows end with LF or CR LF. A
// UTF-8 byte-order mark before the header, as spreadsheets write one, is
// passed over; empty rows are skipped.
#include <istream>
#include <string>
#include <vector>

namespace fincalc::host {

struct CasesRow {
    std::size_t number = 0;           // as a spreadsheet counts rows: the header is row 1
    std::vector<std::string> fields;
    std::string error;                // a row that is no CSV: why; its fields are then unusable
};

class CasesReader {
public:
    explicit CasesReader(std::istream& in) : in_(in) {}
    // The next row; false at the end of the input.
    bool next(CasesRow& row);

private:
    int get();
    std::istream& in_;
    std::size_t rows_ = 0;
    bool started_ = false;
};

}  // namespace fincalc::host
