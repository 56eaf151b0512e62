#include "host/csv_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/shown_text.h"
#include "shell/cp437.h"

namespace fincalc::host {

std::string cp437_to_utf8(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (static_cast<std::uint8_t>(c) < 0x80) {
            out += c;
            continue;
        }
        char buf[4];
        const int n = utf8_encode(cp437_to_unicode(static_cast<std::uint8_t>(c)), buf);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string csv_text_record(std::span<const std::string_view> fields) {
    std::string out;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += ',';
        first = false;
        const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
        if (quoted) out += '"';
        for (char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        if (quoted) out += '"';
    }
    out += "\r\n";
    return out;
}

std::string csv_record(std::span<const std::string_view> fields) {
    std::vector<std::string> texts;
    for (std::string_view field : fields) texts.push_back(cp437_to_utf8(field));
    std::vector<std::string_view> views(texts.begin(), texts.end());
    return csv_text_record(views);
}

CsvFile::~CsvFile() {
    finish();
    if (fd_ >= 0) ::close(fd_);
}

void CsvFile::finish() {
    if (fd_ < 0 || pending_.empty() || !error_.empty()) return;
    // Up to a second, as a port's time-out, for a slow reader to take it.
    std::string_view rest = pending_;
    for (int round = 0; round < 100 && !rest.empty(); ++round) {
        if (!write_some(rest)) break;
        if (rest.empty()) break;
        pollfd p{fd_, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    pending_ = std::string(rest);
    cut_ = !pending_.empty();
    if (!cut_) return;
    pending_.clear();
    ++left_out_;
}

bool CsvFile::open(const std::string& path, std::string& why) {
    path_ = shown(path);
    // Not blocking on a FIFO that nobody reads: that is said at start, as a
    // path that cannot be used. The writes stay non-blocking: a reader that
    // stops reading costs rows of the copy (said at the end), never the
    // screen. A regular file takes every write whole, as before.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        why = errno == ENXIO ? path_ + " is a FIFO that no program reads; start its reader first"
                             : path_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) written_ = true;
    return true;
}

void CsvFile::attach(std::ostream& out) {
    stream_ = &out;
    path_ = "standard output";
}

void CsvFile::begin_table(std::span<const std::string_view> titles) {
    std::string text = written_ ? "\r\n" : "";
    text += csv_record(titles);
    // Rows without their titles would read as rows of the table before.
    table_lost_ = !append(text);
}

void CsvFile::row(std::span<const std::string_view> cells) {
    if (table_lost_) {
        ++left_out_;
        return;
    }
    append(csv_record(cells));
}

void CsvFile::report(std::ostream& err) const {
    if (!error_.empty()) err << "fincalc: the tables' copy lacks rows: " << error_ << "\n";
    if (cut_) err << "fincalc: the tables' copy ends inside a row: " << path_ << " did not take the row's end\n";
    if (const std::size_t n = records_left_out(); n > 0)
        err << "fincalc: the tables' copy lacks " << n << (n == 1 ? " row" : " rows") << ": " << path_
            << " did not take " << (n == 1 ? "it" : "them") << " at once (its reader stopped reading)\n";
}

// Writes what the file takes at once; false on a fault other than a full
// pipe, which is then the error. text keeps what was not taken.
bool CsvFile::write_some(std::string_view& text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd_, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) {
            error_ = path_ + ": " + (n < 0 ? std::strerror(errno) : "nothing written");
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool CsvFile::append(const std::string& text) {
    if (!error_.empty()) return true;  // the error says the rows are missing
    if (stream_ != nullptr) {
        written_ = true;
        *stream_ << text;
        return true;
    }
    if (fd_ < 0) return true;
    // The end of a record taken in part goes first, so that no record is
    // cut short by the next; until it is out, every new record is left out.
    if (!pending_.empty()) {
        std::string_view rest = pending_;
        if (!write_some(rest)) return true;
        pending_ = std::string(rest);
        if (!pending_.empty()) {
            ++left_out_;
            return false;
        }
    }
    // A record is far shorter than a pipe's atomic write, so a pipe takes
    // it whole or not at all; a device may take a part, whose end waits.
    std::string_view rest = text;
    if (!write_some(rest)) return true;
    if (rest.size() == text.size()) {
        ++left_out_;
        return false;
    }
    written_ = true;
    pending_ = std::string(rest);
    return true;
}

}  // namespace fincalc::host
