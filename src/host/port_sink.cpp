#include "host/port_sink.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace fincalc::host {

PortSink::~PortSink() {
    if (fd_ >= 0) ::close(fd_);
}

std::string PortSink::install(const std::string& path) {
    path_ = path;
    installed_ = true;
    std::string why;
    return open_sink(&why) ? std::string() : why;
}

bool PortSink::open_sink(std::string* why) {
    if (fd_ >= 0) return true;
    // Non-blocking, so that a FIFO without a reader or a stalled device
    // reports "not ready" instead of hanging the calculator.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        if (why) *why = path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PortSink::ready() {
    if (!installed_ || !open_sink(nullptr)) return false;
    pollfd p{fd_, POLLOUT, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
        // The reader went away: open again next time.
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    return (p.revents & POLLOUT) != 0;
}

bool PortSink::write(std::uint8_t byte, void (*before_waiting)(void*), void* context) {
    if (!installed_ || !open_sink(nullptr)) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const ssize_t n = ::write(fd_, &byte, 1);
        if (n == 1) return true;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (attempt == 0 && before_waiting != nullptr) before_waiting(context);
            // Give a slow reader a moment, as a printer's time-out would.
            pollfd p{fd_, POLLOUT, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        if (n < 0 && errno == EPIPE) {
            ::close(fd_);
            fd_ = -1;
        }
        return false;
    }
    return false;
}

void install_ports(std::array<PortSink, 4>& sinks, const std::array<std::optional<std::string>, 4>& paths,
                   std::ostream& err) {
    static constexpr const char* kNames[4] = {"LPT1", "LPT2", "COM1", "COM2"};
    for (std::size_t p = 0; p < 4; ++p) {
        if (!paths[p]) continue;
        const std::string why = sinks[p].install(*paths[p]);
        if (!why.empty()) err << "fincalc: " << kNames[p] << " is not ready: cannot open " << why << "\n";
    }
}

}  // namespace fincalc::host
