#include "host/csv_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::string csv_record(std::span<const std::string_view> fields) {
    std::string out;
    bool first = true;
    for (std::string_view field : fields) {
        if (!first) out += ',';
        first = false;
        const bool quoted = field.find_first_of(",\"\r\n") != std::string_view::npos;
        std::string text;
        for (char c : field) {
            if (c == '"') text += '"';
            text += c;
        }
        if (quoted) out += '"';
        out += cp437_to_utf8(text);
        if (quoted) out += '"';
    }
    out += "\r\n";
    return out;
}

CsvFile::~CsvFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool CsvFile::open(const std::string& path, std::string& why) {
    path_ = shown(path);
    // Not blocking on a FIFO that nobody reads: that is said at start, as a
    // path that cannot be used; the writes themselves then wait for the reader.
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        why = errno == ENXIO ? path_ + " is a FIFO that no program reads; start its reader first"
                             : path_ + ": " + std::strerror(errno);
        return false;
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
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
    append(text);
}

void CsvFile::row(std::span<const std::string_view> cells) { append(csv_record(cells)); }

void CsvFile::append(const std::string& text) {
    if (!error_.empty()) return;
    written_ = true;
    if (stream_ != nullptr) {
        *stream_ << text;
        return;
    }
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = path_ + ": " + (n < 0 ? std::strerror(errno) : "nothing written");
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace fincalc::host
