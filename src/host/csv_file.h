#pragma once
// The copy of the printed tables as CSV (RFC 4180): a header row of the
// column titles, then the rows, each line ended by CR LF, and a blank line
// between tables. Texts are written as UTF-8. A file that cannot take a
// record at once (a FIFO whose reader stopped reading) never holds the
// screen: the record is left out and counted, and the count said at the end.
// A pipe takes a record whole or not at all; a device (a terminal, a serial
// line) may take part of one, and the rest goes out before the next record,
// or at the end of the run within a second, or the end says the row is cut.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace fincalc::host {

// CP437 text as UTF-8; ASCII (line ends included) stays as it is.
std::string cp437_to_utf8(std::string_view text);

// One CSV record: the fields joined by commas, a field quoted (its quotes
// doubled) when it holds a comma, a quote, a CR or an LF; CP437 as UTF-8.
std::string csv_record(std::span<const std::string_view> fields);
// The same of fields that are UTF-8 text already (the command line's, a file's).
std::string csv_text_record(std::span<const std::string_view> fields);

class CsvFile final : public TableCopy {
public:
    CsvFile() = default;
    CsvFile(const CsvFile&) = delete;
    CsvFile& operator=(const CsvFile&) = delete;
    ~CsvFile() override;

    // Opens path for appending (created with mode 0600 when new); false with
    // why ("PATH: reason") when it cannot be used.
    bool open(const std::string& path, std::string& why);
    // Writes to a stream instead (the table subcommand's output).
    void attach(std::ostream& out);
    bool is_open() const { return fd_ >= 0 || stream_ != nullptr; }

    void begin_table(std::span<const std::string_view> titles) override;
    void row(std::span<const std::string_view> cells) override;

    // Empty, or what the first write that failed said ("PATH: reason").
    const std::string& error() const { return error_; }
    // The records (title rows included) left out because the file could not
    // take them at once.
    std::size_t records_left_out() const { return left_out_ + (pending_.empty() ? 0 : 1); }
    // At the end of a run: the end of a record the file took only in part is
    // given up to a second to go out, so that the file does not end in the
    // middle of a row while its reader is only slow. Once is enough; the
    // destructor does it too.
    void finish();
    // Says on err, at the end of a run, what the file lacks (nothing when whole).
    void report(std::ostream& err) const;

private:
    // false when the record was left out (and counted).
    bool append(const std::string& text);
    bool write_some(std::string_view& text);


    int fd_ = -1;
    std::ostream* stream_ = nullptr;
    bool written_ = false;  // the file holds something: the next table follows a blank line
    bool table_lost_ = false;  // this table's title row was left out, so are its rows
    std::size_t left_out_ = 0;
    std::string pending_;  // the end of a record the file took only in part
    bool cut_ = false;     // finish() could not write pending_: the file ends inside a row
    std::string path_;
    std::string error_;
};

}  // namespace fincalc::host
