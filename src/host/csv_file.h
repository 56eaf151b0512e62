#pragma once
// The copy of the printed tables as CSV (RFC 4180): a header row of the
// column titles, then the rows, each line ended by CR LF, and a blank line
// between tables. Texts are written as UTF-8.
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

private:
    void append(const std::string& text);

    int fd_ = -1;
    std::ostream* stream_ = nullptr;
    bool written_ = false;  // the file holds something: the next table follows a blank line
    std::string path_;
    std::string error_;
};

}  // namespace fincalc::host
