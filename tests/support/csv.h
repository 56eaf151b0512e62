#pragma once
// A CSV reader for the tests (RFC 4180: fields separated by commas, records
// by CR LF, a quoted field may hold commas, quotes doubled, CR and LF), and
// the rows of a printed table read back from its text.
#include <sstream>
#include <string>
#include <vector>

namespace fincalc::test {

using CsvRecord = std::vector<std::string>;
// The tables of a CSV text: records grouped between blank lines. A record
// line that ends with LF alone, a stray quote or a field that goes on after
// its closing quote is reported in error and reading stops.
struct CsvTables {
    std::vector<std::vector<CsvRecord>> tables;
    std::string error;
};

inline CsvTables read_csv(const std::string& text) {
    CsvTables out;
    std::vector<CsvRecord> table;
    CsvRecord record;
    std::string field;
    bool in_record = false;
    std::size_t i = 0;
    auto fail = [&](const std::string& why) {
        out.error = why + " at byte " + std::to_string(i);
        return out;
    };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && field.empty()) {
            // A quoted field up to its closing quote.
            ++i;
            for (;;) {
                if (i >= text.size()) return fail("unclosed quote");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            in_record = true;
            if (i < text.size() && text[i] != ',' && text[i] != '\r') return fail("text after a closing quote");
            continue;
        }
        if (c == ',') {
            record.push_back(field);
            field.clear();
            in_record = true;
            ++i;
            continue;
        }
        if (c == '\r') {
            if (i + 1 >= text.size() || text[i + 1] != '\n') return fail("CR without LF");
            i += 2;
            if (!in_record && field.empty()) {
                // A blank line ends a table.
                if (!table.empty()) out.tables.push_back(table);
                table.clear();
                continue;
            }
            record.push_back(field);
            field.clear();
            table.push_back(record);
            record.clear();
            in_record = false;
            continue;
        }
        if (c == '\n') return fail("LF without CR");
        if (c == '"') return fail("a quote inside an unquoted field");
        field += c;
        in_record = true;
        ++i;
    }
    if (in_record || !field.empty()) return fail("a last record without CR LF");
    if (!table.empty()) out.tables.push_back(table);
    return out;
}

// The words of each line of printed text that starts with a row number
// ("12." and the like), thousands separators removed: the table's rows as
// the printer got them. CR and form feeds are skipped.
inline std::vector<CsvRecord> printed_rows(const std::string& text) {
    std::vector<CsvRecord> rows;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string clean;
        for (char c : line)
            if (c != '\r' && c != '\f' && c != ',') clean += c;
        std::istringstream words(clean);
        CsvRecord row;
        std::string w;
        while (words >> w) row.push_back(w);
        if (row.empty()) continue;
        const std::string& first = row.front();
        const bool number = first.size() >= 2 && first.back() == '.' &&
                            first.find_first_not_of("0123456789") == first.size() - 1;
        if (number) rows.push_back(row);
    }
    return rows;
}

}  // namespace fincalc::test
