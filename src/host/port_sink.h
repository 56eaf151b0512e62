#pragma once
// Where an installed printer or serial port's bytes go: a file or device,
// opened for appending (created with mode 0600). Bytes are collected and
// written in blocks.
//
// A character device or a FIFO gets the printer's bytes as they are sent
// (code page 437, CR LF line ends, form feeds): a printer or a spooler reads
// them. A regular file gets text a person reads: each character as UTF-8,
// each line end as one LF, and the form feed between pages kept. A line end
// is CR LF, or a CR or LF alone; CRs in a row count as one, so the tape's
// "text CR" followed by the next line's "CR LF" is one line end, and a CR
// left last (the tape's newest line) ends its line when the run ends. A NUL
// is a blank, as on the screen; every other byte is the character the
// screen shows for it.
#include <array>
#include <cstdint>
#include <ostream>
#include <optional>
#include <string>
#include <sys/types.h>
#include <memory>

namespace fincalc::host {

// Which form a port's bytes take: chosen by what the path is, or for every
// port by an option.
enum class PortForm : std::uint8_t {
    automatic,  // text for a regular file, the printer's bytes for anything else
    text,
    raw,
};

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
    PortOpen install(const std::string& path, std::string& why, PortForm form = PortForm::automatic);
    bool installed() const { return installed_; }
    // Whether the port file, a regular file, ended in the middle of a line
    // when it was installed: its last byte neither a line feed nor a form
    // feed (an earlier run was cut off by a full disk).
    bool left_mid_line() const { return left_mid_line_; }
    // Whether the port file takes text (a regular file, or --port-text).
    bool text() const { return text_; }
    // Whether a write that cannot go on at once waits for the port's
    // time-out (about a second) before it fails. The headless host's
    // time does not pass: there it fails at once.
    void set_waits(bool waits) { waits_ = waits; }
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
    // Adds a byte to the collection, as text when the port takes text.
    void collect(std::uint8_t byte);
    void collect_text(std::uint8_t byte);

    std::string path_;
    bool installed_ = false;
    bool left_mid_line_ = false;
    int fd_ = -1;
    dev_t device_ = 0;  // what path_ named when it was opened
    ino_t inode_ = 0;
    std::unique_ptr<std::uint8_t[]> collected_;  // made when the port is installed
    std::size_t count_ = 0;                      // bytes collected
    bool lost_ = false;       // collected bytes were lost; the next write() says so
    int last_error_ = 0;      // errno of the last loss (0: the port's time-out)
    std::uint64_t unreported_ = 0;  // bytes lost that no write() or ready() has told of
    PortForm form_ = PortForm::automatic;
    bool text_ = false;        // the open port takes text
    bool pending_cr_ = false;  // text: a CR whose line end is not written yet
    bool waits_ = true;
};

// Installs the ports the command line names (LPT1, LPT2, COM1, COM2 in that
// order). Tells on err which are not ready yet (a FIFO with no reader) and
// which cannot be used at all, and why; false when any cannot be used.
bool install_ports(std::array<PortSink, 4>& sinks, const std::array<std::optional<std::string>, 4>& paths,
                   std::ostream& err, PortForm form = PortForm::automatic);
// Writes every port's collected bytes (before the host waits for a key).
void flush_ports(std::array<PortSink, 4>& sinks);
// The end of the run: every port's last bytes written, and on err what
// could not be.
void finish_ports(std::array<PortSink, 4>& sinks, std::ostream& err);

}  // namespace fincalc::host
