#include "host/port_sink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/shown_text.h"
#include "shell/cp437.h"
#include "shell/standing_texts.h"

namespace fincalc::host {

namespace {

constexpr std::size_t kCapacity = 65536;  // collected bytes at most
// A printer byte adds at most this many bytes of text (a line end, then a
// character of three UTF-8 bytes): the collection has room for them beyond
// kCapacity.
constexpr std::size_t kLongestText = 4;
constexpr std::size_t kBlock = 16384;     // a line end writes once this much has gathered
constexpr std::uint8_t kCarriageReturn = 0x0D, kLineFeed = 0x0A, kFormFeed = 0x0C;
// A port that takes nothing for this long has timed out, as a printer does.
constexpr int kWaitRounds = 100, kWaitMilliseconds = 10;

// Whether the regular file at path is not empty and its last byte is
// neither a line feed nor a form feed. A device or a FIFO is never looked
// at (its bytes are gone).
bool ends_mid_line(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::uint8_t last = kLineFeed;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        ::pread(fd, &last, 1, st.st_size - 1) != 1)
        last = kLineFeed;
    ::close(fd);
    return last != kLineFeed && last != kFormFeed;
}

}  // namespace

PortSink::~PortSink() {
    flush();
    close_sink();
}

PortOpen PortSink::install(const std::string& path, std::string& why, PortForm form) {
    path_ = path;
    installed_ = true;
    form_ = form;
    if (!collected_) collected_ = std::make_unique<std::uint8_t[]>(kCapacity + kLongestText);
    if (open_sink(&why)) {
        left_mid_line_ = ends_mid_line(path_);
        return PortOpen::open;
    }
    // Opening a FIFO for writing without blocking fails with ENXIO while
    // nobody reads it: the port is there, only not ready.
    return errno == ENXIO ? PortOpen::not_ready : PortOpen::unusable;
}

bool PortSink::open_sink(std::string* why) {
    if (fd_ >= 0) return true;
    // Non-blocking, so that a FIFO without a reader or a stalled device
    // reports "not ready" instead of hanging the calculator.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int error = errno;
        if (why) *why = shown(path_) + ": " + std::strerror(error);
        errno = error;
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    }
    text_ = form_ == PortForm::text || (form_ == PortForm::automatic && S_ISREG(st.st_mode));
    if (!text_) pending_cr_ = false;
    return true;
}

void PortSink::collect(std::uint8_t byte) {
    if (text_) {
        collect_text(byte);
    } else {
        collected_[count_++] = byte;
    }
}

void PortSink::collect_text(std::uint8_t byte) {
    if (byte == kCarriageReturn) {
        pending_cr_ = true;  // CRs in a row are one line end
        return;
    }
    if (byte == kLineFeed) {
        pending_cr_ = false;
        collected_[count_++] = '\n';
        return;
    }
    if (pending_cr_) {
        pending_cr_ = false;
        collected_[count_++] = '\n';
    }
    if (byte == kFormFeed) {
        collected_[count_++] = kFormFeed;
        return;
    }
    char utf8[3];
    const int n = utf8_encode(cp437_to_unicode(byte), utf8);
    for (int i = 0; i < n; ++i) collected_[count_++] = static_cast<std::uint8_t>(utf8[i]);
}

void PortSink::close_sink() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool PortSink::write_out(void (*before_waiting)(void*), void* context) {
    std::size_t done = 0;
    int waits = 0;
    bool told = false;
    int error = 0;
    while (done < count_ && fd_ >= 0) {
        const ssize_t n = ::write(fd_, collected_.get() + done, count_ - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            waits = 0;  // a slow reader that takes bytes has not timed out
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waits_ && waits < kWaitRounds) {
            if (!told && before_waiting != nullptr) before_waiting(context);
            told = true;
            // Give a slow reader a moment, as a printer's time-out would.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, kWaitMilliseconds);
            ++waits;
            continue;
        }
        error = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK ? errno : 0;
        // The reader went away: open again next time.
        if (error == EPIPE) close_sink();
        break;
    }
    if (done == count_) {
        count_ = 0;
        return true;
    }
    unreported_ += count_ - done;
    last_error_ = error;
    lost_ = true;
    count_ = 0;
    return false;
}

bool PortSink::ready() {
    if (!installed_) return false;
    if (fd_ >= 0) {
        // Removed or renamed since it was opened: its path gets a new file.
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0 || st.st_dev != device_ || st.st_ino != inode_) close_sink();
    }
    if (!open_sink(nullptr)) return false;
    if (count_ != 0 && !write_out(nullptr, nullptr)) {
        // Said here: the port is not ready.
        lost_ = false;
        unreported_ = 0;
        return false;
    }
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        // The reader went away: open again next time.
        close_sink();
        return false;
    }
    return (p.revents & POLLOUT) != 0;
}

bool PortSink::write(std::uint8_t byte, void (*before_waiting)(void*), void* context) {
    if (!installed_) return false;
    if (lost_) {
        // Bytes collected before were lost: this is the port's time-out.
        lost_ = false;
        unreported_ = 0;
        return false;
    }
    if (fd_ < 0 && !open_sink(nullptr)) return false;
    collect(byte);
    // Most bytes are text; the line ends and the form feed are below 0Eh.
    if (byte > kCarriageReturn && count_ < kCapacity) return true;
    const bool line_end = byte == kCarriageReturn || byte == kLineFeed;
    const bool due = byte == kFormFeed || count_ >= kCapacity || (line_end && count_ >= kBlock);
    if (due && !write_out(before_waiting, context)) {
        lost_ = false;
        unreported_ = 0;
        return false;
    }
    return true;
}

bool PortSink::flush() {
    if (count_ == 0) return true;
    if (!open_sink(nullptr)) {
        unreported_ += count_;
        last_error_ = errno;
        lost_ = true;
        count_ = 0;
        return false;
    }
    return write_out(nullptr, nullptr);
}

std::string PortSink::finish() {
    if (pending_cr_ && text_ && installed_) {
        // The last line of the run ends here.
        collected_[count_++] = '\n';
        pending_cr_ = false;
    }
    flush();
    close_sink();
    if (unreported_ == 0) return {};
    std::string why = shown(path_) + ": the last " + std::to_string(unreported_) + (unreported_ == 1 ? " byte" : " bytes") +
                      " could not be written";
    why += last_error_ != 0 ? std::string(": ") + std::strerror(last_error_) : std::string(" (time-out)");
    lost_ = false;
    unreported_ = 0;
    return why;
}

bool install_ports(std::array<PortSink, 4>& sinks, const std::array<std::optional<std::string>, 4>& paths,
                   std::ostream& err, PortForm form) {
    bool usable = true;
    for (std::size_t p = 0; p < 4; ++p) {
        if (!paths[p]) continue;
        std::string why;
        switch (sinks[p].install(*paths[p], why, form)) {
        case PortOpen::open:
            break;
        case PortOpen::not_ready:
            err << "fincalc: " << port_word(static_cast<std::uint8_t>(p)) << " is not ready: cannot open " << why << "\n";
            break;
        case PortOpen::unusable:
            err << "fincalc: " << port_word(static_cast<std::uint8_t>(p)) << " cannot be used: cannot open " << why << "\n";
            usable = false;
            break;
        }
    }
    return usable;
}

void flush_ports(std::array<PortSink, 4>& sinks) {
    for (PortSink& s : sinks) s.flush();
}

void finish_ports(std::array<PortSink, 4>& sinks, std::ostream& err) {
    for (std::size_t p = 0; p < 4; ++p) {
        const std::string why = sinks[p].finish();
        if (!why.empty()) err << "fincalc: " << port_word(static_cast<std::uint8_t>(p)) << ": " << why << "\n";
    }
}

}  // namespace fincalc::host
