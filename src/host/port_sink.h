#pragma once
// Where an installed printer or serial port's bytes go: a file or device,
// opened for appending (created with mode 0600), written byte for byte.
#include <array>
#include <cstdint>
#include <ostream>
#include <optional>
#include <string>

namespace fincalc::host {

class PortSink {
public:
    PortSink() = default;
    PortSink(const PortSink&) = delete;
    PortSink& operator=(const PortSink&) = delete;
    ~PortSink();

    // Installs the port on path and tries to open it. Returns an empty
    // string, or what went wrong ("PATH: reason"); the port stays installed
    // (not ready) either way, and opening is tried again when it is used.
    std::string install(const std::string& path);
    bool installed() const { return installed_; }
    // Ready when the sink can take a byte now (a FIFO with no reader cannot).
    bool ready();
    // Writes one byte. A byte the sink cannot take at once is tried again
    // for about a second (the port's time-out); before_waiting, when given,
    // is called with context once before that wait begins.
    bool write(std::uint8_t byte, void (*before_waiting)(void*) = nullptr, void* context = nullptr);

private:
    bool open_sink(std::string* why);

    std::string path_;
    bool installed_ = false;
    int fd_ = -1;
};

// Installs the ports the command line names (LPT1, LPT2, COM1, COM2 in that
// order) and tells on err which could not be opened, and why.
void install_ports(std::array<PortSink, 4>& sinks, const std::array<std::optional<std::string>, 4>& paths,
                   std::ostream& err);

}  // namespace fincalc::host
