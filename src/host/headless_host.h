#pragma once
// The headless host: keys from a script, screen dumps and DOS output to a
// stream, virtual time.
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "app/saved_work.h"
#include "host/command_line.h"
#include "host/key_script.h"
#include "host/port_sink.h"
#include "platform/host.h"

namespace fincalc::host {

class HeadlessHost final : public Host {
public:
    HeadlessHost(std::vector<ScriptStep> steps, bool attrs, std::ostream& out);
    // The keys of the script not yet handed to the program.
    std::size_t keys_left() const;

    std::array<PortSink, 4>& sinks() { return sinks_; }

    std::uint16_t next_key() override;
    bool key_waiting() override;
    void idle() override;
    std::uint32_t tick_count() override { return ++ticks_; }
    bool port_installed(PortId port) const override { return sinks_[index(port)].installed(); }
    bool port_left_mid_line(PortId port) const override { return sinks_[index(port)].left_mid_line(); }
    bool port_ready(PortId port) override { return sinks_[index(port)].ready(); }
    bool port_write(PortId port, std::uint8_t byte) override { return sinks_[index(port)].write(byte); }
    TableCopy* table_copy() override { return table_copy_; }
    void set_table_copy(TableCopy* copy) { table_copy_ = copy; }
    void print_text(std::string_view text) override;
    void refresh(const VirtualPC& pc) override { pc_ = &pc; }
    void terminate() override {}

    // Thrown when the program asks for a key and the script has none left.
    struct ScriptEnded {};

private:
    static std::size_t index(PortId p) { return static_cast<std::size_t>(p); }
    // The program waits for a key: the DUMP and WAIT steps at the front are
    // done; throws ScriptEnded when no key is left.
    void start_waiting();
    void dump();

    std::vector<ScriptStep> steps_;
    std::size_t next_ = 0;
    bool attrs_;
    std::ostream& out_;
    const VirtualPC* pc_ = nullptr;
    std::uint32_t ticks_ = 0;
    std::array<PortSink, 4> sinks_;
    TableCopy* table_copy_ = nullptr;
};

// Runs fincalc headless with the given options; returns the exit status.
int run_headless(const Options& options, std::ostream& out, std::ostream& err);

// A step of a driven run (fincalc solve and fincalc table): keys typed
// when the program waits, or the answer to a recompute prompt when one is
// asked.
struct DriveStep {
    std::vector<std::uint16_t> keys;
    bool prompt_answer = false;  // keys[0] answers a prompt; without a prompt the step is passed over
};

// What a driven run leaves: the worksheets' values and what LPT1 printed.
struct DrivenRun {
    SavedWork work;
    std::string printed;
};

// One run of the program on the virtual PC, typed by the steps, each step
// once the program waits; it ends when the program waits and no step is
// left. printer: LPT1 is installed and collects the printed bytes; copy
// takes the printed tables; precise: the run's number mode.
DrivenRun run_driven(std::vector<DriveStep> steps, bool printer, TableCopy* copy, bool precise = false);

// Many plans, each as run_driven would run it on a machine of its own (no
// printer): typed one after another from the main menu of one machine, each
// from the work of a fresh run, which costs one start-up for them all.
std::vector<DrivenRun> run_driven_plans(std::vector<std::vector<DriveStep>> plans, bool precise);

}  // namespace fincalc::host
