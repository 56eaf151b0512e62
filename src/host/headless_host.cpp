#include "host/headless_host.h"

#include <deque>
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

// The row of the recompute prompts.
constexpr int kPromptRow = 23;

// The host of a driven run: keys come from the steps, each step once the
// program waits; port LPT1 (when installed) collects the printed bytes.
// With plans, one plan after another on the same machine: at the end of a
// plan's steps the worksheet's work is taken as a run of its own would
// leave it, ESC goes back to the main menu, and the next plan starts from
// the work of a fresh run.
class DrivenHost final : public Host {
public:
    explicit DrivenHost(std::vector<DriveStep> steps) : steps_(std::move(steps)) {}

    // The plans, each typed from the main menu, and the program they run on.
    void set_plans(std::vector<std::vector<DriveStep>> plans, Program* program) {
        plans_ = std::move(plans);
        program_ = program;
        fresh_ = program->saved_work();
    }
    std::vector<DrivenRun>& plan_runs() { return runs_; }

    // Thrown when the program waits and no step is left: the driving is done.
    struct Done {};

    void install_printer() { printer_ = true; }
    const std::string& printed() const { return printed_; }
    void set_table_copy(TableCopy* copy) { copy_ = copy; }
    void set_pc(const VirtualPC* pc) { pc_ = pc; }

    std::uint16_t next_key() override {
        menu_reached();
        if (queue_.empty()) refill();
        const std::uint16_t k = queue_.front();
        queue_.pop_front();
        return k;
    }
    bool key_waiting() override {
        menu_reached();
        return !queue_.empty();
    }
    void idle() override {
        if (queue_.empty()) refill();
    }
    std::uint32_t tick_count() override { return ++ticks_; }
    bool port_installed(PortId port) const override { return printer_ && port == PortId::lpt1; }
    bool port_ready(PortId port) override { return port_installed(port); }
    bool port_write(PortId port, std::uint8_t byte) override {
        if (!port_installed(port)) return false;
        printed_ += static_cast<char>(byte);
        return true;
    }
    TableCopy* table_copy() override { return copy_; }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

private:
    // A recompute prompt waits with the cursor on the prompt row; every
    // other wait of a worksheet hides it.
    bool prompt_shown() const { return pc_ != nullptr && cursor_row(*pc_) == kPromptRow; }
    // On the way back to the menu, an ESC not yet read is dropped once the
    // menu is there (an ESC on the menu would end the run), and the next
    // plan's keys take its place.
    void menu_reached() {
        if (!returning_ || !at_menu()) return;
        queue_.clear();
        returning_ = false;
        next_plan();
        refill();
    }

    void refill() {
        if (program_ != nullptr && !menu_seen_) {
            // The first wait of the run is the main menu's.
            menu_ = text_page();
            menu_seen_ = true;
            next_plan();
        }
        for (;;) {
            while (next_ < steps_.size()) {
                const DriveStep& step = steps_[next_++];
                if (step.prompt_answer && !prompt_shown()) continue;
                queue_.insert(queue_.end(), step.keys.begin(), step.keys.end());
                if (!queue_.empty()) return;
            }
            if (program_ == nullptr) throw Done{};
            if (!returning_) {
                // The plan is typed: its work, as a run cut off here keeps it.
                program_->keep_open_work();
                runs_.push_back({program_->saved_work(), printed_});
                printed_.clear();
                returning_ = true;
                escapes_ = 0;
            }
            if (!at_menu()) {
                // Back to the main menu, ESC after ESC; a screen that does not
                // give way ends the plans here, and the caller runs the rest
                // each on a machine of its own.
                if (++escapes_ > kMostEscapes) throw Done{};
                queue_.push_back(esc_key);
                return;
            }
            returning_ = false;
            next_plan();
        }
    }

    // The next plan's steps, from the work of a fresh run; Done when none is left.
    void next_plan() {
        if (runs_.size() >= plans_.size()) throw Done{};
        program_->restore_saved_work(fresh_);
        steps_ = std::move(plans_[runs_.size()]);
        next_ = 0;
    }

    // Whether the screen is the main menu's as the run first showed it.
    bool at_menu() const {
        // From the bottom row up: a screen being drawn differs there first.
        for (std::uint16_t i = kPageBytes; i-- > 0;)
            if (pc_->peek(memory::colour_segment, i) != static_cast<std::uint8_t>(menu_[i])) return false;
        return true;
    }

    // The text page as the adapter holds it, characters and attributes.
    std::string text_page() const {
        std::string page(kPageBytes, '\0');
        for (std::uint16_t i = 0; i < kPageBytes; ++i)
            page[i] = static_cast<char>(pc_->peek(memory::colour_segment, i));
        return page;
    }

    static constexpr std::uint16_t kPageBytes = 80 * 25 * 2;
    static constexpr int kMostEscapes = 8;
    static constexpr std::uint16_t esc_key = 0x011B;
    std::vector<std::vector<DriveStep>> plans_;
    std::vector<DrivenRun> runs_;
    Program* program_ = nullptr;
    SavedWork fresh_;
    std::string menu_;
    bool menu_seen_ = false, returning_ = false;
    int escapes_ = 0;

    std::vector<DriveStep> steps_;
    std::size_t next_ = 0;
    std::deque<std::uint16_t> queue_;
    const VirtualPC* pc_ = nullptr;
    std::uint32_t ticks_ = 0;
    bool printer_ = false;
    std::string printed_;
    TableCopy* copy_ = nullptr;
};

}  // namespace

DrivenRun run_driven(std::vector<DriveStep> steps, bool printer, TableCopy* copy, bool precise) {
    DrivenHost host(std::move(steps));
    if (printer) host.install_printer();
    host.set_table_copy(copy);
    // The machine and the program are large fixed-size objects: keep them off the stack.
    auto pc = std::make_unique<VirtualPC>(host, MachineConfig{});
    host.set_pc(pc.get());
    // The run's number mode, chosen here for the whole run, as --precise
    // chooses it for a screen.
    auto program = std::make_unique<Program>(*pc, precise ? NumberMode::precise : NumberMode::classic);
    try {
        program->run();
    } catch (const DrivenHost::Done&) {
        program->keep_open_work();
    }
    return {program->saved_work(), host.printed()};
}

std::vector<DrivenRun> run_driven_plans(std::vector<std::vector<DriveStep>> plans, bool precise) {
    std::vector<DrivenRun> runs;
    while (runs.size() < plans.size()) {
        std::vector<std::vector<DriveStep>> rest(std::make_move_iterator(plans.begin() + static_cast<std::ptrdiff_t>(runs.size())),
                                                 std::make_move_iterator(plans.end()));
        DrivenHost host({});
        auto pc = std::make_unique<VirtualPC>(host, MachineConfig{});
        host.set_pc(pc.get());
        auto program = std::make_unique<Program>(*pc, precise ? NumberMode::precise : NumberMode::classic);
        host.set_plans(std::move(rest), program.get());
        try {
            program->run();
        } catch (const DrivenHost::Done&) {
        }
        // A plan whose screen did not give way to the menu again is run on a
        // machine of its own, as the plans after it are.
        std::vector<DrivenRun>& done = host.plan_runs();
        const std::size_t before = runs.size();
        runs.insert(runs.end(), std::make_move_iterator(done.begin()), std::make_move_iterator(done.end()));
        if (runs.size() == before && runs.size() < plans.size()) {
            runs.push_back(run_driven(plans[runs.size()], false, nullptr, precise));
        }
    }
    return runs;
}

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
