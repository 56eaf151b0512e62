#include "host/headless_host.h"

#include <memory>

#include "app/program.h"
#include "host/csv_file.h"
#include "host/screen_text.h"
#include "host/state_file.h"
#include "platform/virtual_pc.h"

namespace fincalc::host {

HeadlessHost::HeadlessHost(std::vector<ScriptStep> steps, bool attrs, std::ostream& out)
    : steps_(std::move(steps)), attrs_(attrs), out_(out) {}

void HeadlessHost::dump() {
    if (pc_ != nullptr) out_ << screen_dump(*pc_, attrs_);
    out_.flush();
}

void HeadlessHost::start_waiting() {
    // The program waits: what the ports have collected goes out, and DUMP
    // and WAIT steps at the front are done with.
    flush_ports(sinks_);
    while (next_ < steps_.size() && !steps_[next_].is_key()) {
        if (steps_[next_].dump) dump();
        ++next_;
    }
    if (next_ >= steps_.size()) {
        dump();
        throw ScriptEnded{};
    }
}

std::uint16_t HeadlessHost::next_key() {
    start_waiting();
    return steps_[next_++].key;
}

std::size_t HeadlessHost::keys_left() const {
    std::size_t n = 0;
    for (std::size_t i = next_; i < steps_.size(); ++i)
        if (steps_[i].is_key()) ++n;
    return n;
}

bool HeadlessHost::key_waiting() { return next_ < steps_.size() && steps_[next_].is_key(); }

void HeadlessHost::idle() {
    // Nothing is happening: the program waits for the script's next step.
    start_waiting();
}

void HeadlessHost::print_text(std::string_view text) {
    out_ << text;
    out_.flush();
}

namespace {

// The program ended through the menu: the screen it gives back is the
// user's, so the one it showed last is dumped when asked for.
class LastScreenDump final : public LastScreenWatcher {
public:
    LastScreenDump(bool attrs, std::ostream& out) : attrs_(attrs), out_(out) {}
    void last_screen(const VirtualPC& pc) override {
        out_ << screen_dump(pc, attrs_);
        out_.flush();
    }

private:
    bool attrs_;
    std::ostream& out_;
};

}  // namespace

int run_headless(const Options& options, std::ostream& out, std::ostream& err) {
    std::vector<ScriptStep> steps;
    if (options.keys) {
        ParsedScript parsed = parse_key_script(*options.keys);
        if (!parsed.error.empty()) {
            err << "fincalc: " << parsed.error << "\n";
            return 2;
        }
        steps = std::move(parsed.steps);
    } else if (options.keys_file) {
        std::string why;
        if (const int status = read_key_script_file(*options.keys_file, steps, why); status != 0) {
            err << "fincalc: " << why << "\n";
            return status;
        }
    }
    CsvFile csv;
    if (options.csv_file) {
        std::string why;
        if (!csv.open(*options.csv_file, why)) {
            err << "fincalc: cannot write the tables: " << why << "\n";
            return 1;
        }
    }
    HeadlessHost host(std::move(steps), options.attrs, out);
    if (csv.is_open()) host.set_table_copy(&csv);
    // Headless time is virtual: a port that cannot take a byte at once has
    // timed out at once, as every other wait of the run ends at once.
    for (PortSink& sink : host.sinks()) sink.set_waits(false);
    if (!install_ports(host.sinks(), options.ports, err, options.port_form)) return 1;
    // The machine and the program are large fixed-size objects: keep them off the stack.
    auto pc = std::make_unique<VirtualPC>(host, options.machine);
    auto program = std::make_unique<Program>(*pc, options.number_mode);
    LastScreenDump last_screen(options.attrs, out);
    if (options.last_screen) program->watch_last_screen(&last_screen);
    // Only a file named with --state: a key script gives the same screens on every machine.
    std::unique_ptr<StateKeeper> state;
    if (options.state_file && !options.no_state) {
        std::string why;
        if (!check_state_path(*options.state_file, false, why)) {
            err << "fincalc: " << why << "\n";
            return 1;
        }
        state = std::make_unique<StateKeeper>(*options.state_file);
        if (load_state_into(*state, *program, err) == StateLoad::unusable) return 1;
    }
    const bool keep_state = state != nullptr;
    try {
        program->run();
    } catch (const HeadlessHost::ScriptEnded&) {
        finish_ports(host.sinks(), err);
        csv.report(err);
        return 0;  // the run is cut off, not ended: its work is not saved
    }
    finish_ports(host.sinks(), err);
    csv.report(err);
    report_unplayed_keys(host.keys_left() + static_cast<std::size_t>(program->unread_keys()), err);
    if (keep_state && !save_state_from(*state, *program, err)) return 1;
    return 0;
}

}  // namespace fincalc::host
