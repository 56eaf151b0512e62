#pragma once
// Where an installed printer or serial port's bytes go: a file or device,
// opened for appending (created with mode 0600). Bytes are collected and
// written in blocks.
#include <array>
#include <cstdint>
#include <ostream>
#include <optional>
#include <string>
#include <sys/types.h>
#include <memory>

namespace fincalc::host {

// What opening a port's path at start-up gave.
enum class PortOpen : std::uint8_t {
    open,       // ready for bytes
    not_ready,  // a FIFO with no reader yet: a port that is not ready
    unusable,   // no such directory, no permission, a directory, ...
};

// The printer service's contract, kept with the bytes collected: write()
// returns false for a byte the port could not take (its time-out), and a
// byte collected earlier that could not be written is reported so at the
// latest by the write() of the next line end (or of the next byte, when the
// loss was found while the program waited for a key); no byte is reported
// written that was lost without that report.
//
// Collected bytes are written when a form feed ends a page or a job, at a
// line end (CR or LF) once a block has gathered, when the collection is
// full, before the port's state is told (ready()), whenever the host is
// about to wait for a key (flush()), and when fincalc ends (finish()).
class PortSink {
public:
    PortSink() = default;
    PortSink(const PortSink&) = delete;
    PortSink& operator=(const PortSink&) = delete;
    ~PortSink();

    // Installs the port on path and tries to open it; why tells what went
    // wrong ("PATH: reason") when it is not open. The port stays installed
    // (not ready) whatever the result.
    PortOpen install(const std::string& path, std::string& why);
    bool installed() const { return installed_; }
    // Ready when the sink can take bytes now: the collected bytes are
    // written first (a FIFO with no reader cannot take them). A port file
    // removed or renamed since it was opened is opened again by its path, a
    // new file, so that no output goes into a file that is gone.
    bool ready();
    // Collects one byte. false when the byte, or an earlier one, could not
    // be written (see the class comment). A write that cannot go on at once
    // is tried again for about a second (the port's time-out); before_waiting,
    // when given, is called with context once before that wait begins.
    bool write(std::uint8_t byte, void (*before_waiting)(void*) = nullptr, void* context = nullptr);
    // Writes the collected bytes (the host calls it before it waits for a
    // key). A loss is kept for the next write() to report; false when bytes
    // were lost.
    bool flush();
    // The end of the run: writes the collected bytes and closes the port.
    // An empty string, or what was lost and why ("PATH: ...").
    std::string finish();

private:
    bool open_sink(std::string* why);
    void close_sink();
    bool write_out(void (*before_waiting)(void*), void* context);

    std::string path_;
    bool installed_ = false;
    int fd_ = -1;
    dev_t device_ = 0;  // what path_ named when it was opened
    ino_t inode_ = 0;
    std::unique_ptr<std::uint8_t[]> collected_;  // made when the port is installed
    std::size_t count_ = 0;                      // bytes collected
    bool lost_ = false;       // collected bytes were lost; the next write() says so
    int last_error_ = 0;      // errno of the last loss (0: the port's time-out)
    std::uint64_t unreported_ = 0;  // bytes lost that no write() or ready() has told of
};

// Installs the ports the command line names (LPT1, LPT2, COM1, COM2 in that
// order). Tells on err which are not ready yet (a FIFO with no reader) and
// which cannot be used at all, and why; false when any cannot be used.
bool install_ports(std::array<PortSink, 4>& sinks, const std::array<std::optional<std::string>, 4>& paths,
                   std::ostream& err);
// Writes every port's collected bytes (before the host waits for a key).
void flush_ports(std::array<PortSink, 4>& sinks);
// The end of the run: every port's last bytes written, and on err what
// could not be.
void finish_ports(std::array<PortSink, 4>& sinks, std::ostream& err);

}  // namespace fincalc::host
