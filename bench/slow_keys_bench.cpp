// The slowest single keys found in the whole program, each played as a key
// script from the main menu in both number modes: the time of the script's
// last key alone, from the moment the program takes it to the moment it
// asks for the next (in processor time). Every key must stay well under 10 ms, the time a key
// may take before the user sees the screen lag. Beside them, print jobs
// started by their last key, which run to their end (no key is waiting):
// the depreciation schedule of 65,535 rows of "Overflow" beside the same
// rows at an ordinary rate, each with its bytes' count and checksum.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "host/key_script.h"
#include "platform/virtual_pc.h"

namespace fincalc {
namespace {

// The thread's processor time: the machine is shared, and a key's time is
// what it costs the program, not what the other programs take meanwhile.
struct Clock {
    using duration = std::chrono::nanoseconds;
    using time_point = std::chrono::time_point<Clock>;
    static time_point now() {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec));
    }
};

// Plays the keys, each offered only once the program waits for one (as a
// user types), and ESC once they are used up. Times the last of them: from
// the moment it is taken to the program's next wait.
class TimingHost final : public Host {
public:
    explicit TimingHost(const std::vector<std::uint16_t>& keys) : keys_(keys) {}

    std::uint16_t next_key() override {
        offered_ = false;
        if (next_ + 1 == keys_.size()) taken_ = Clock::now();
        if (next_ < keys_.size()) return keys_[next_++];
        return 0x011B;
    }
    bool key_waiting() override { return offered_; }
    void idle() override {
        if (next_ == keys_.size() && !timed_) {
            last_key_time_ = Clock::now() - taken_;
            timed_ = true;
        }
        offered_ = true;
    }
    std::uint32_t tick_count() override { return ++ticks_; }
    bool port_installed(PortId p) const override { return p == PortId::lpt1; }
    bool port_ready(PortId p) override { return p == PortId::lpt1; }
    bool port_write(PortId, std::uint8_t byte) override {
        ++bytes;
        checksum = (checksum ^ byte) * 1099511628211u;
        return true;
    }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

    Clock::duration last_key_time() const { return last_key_time_; }
    std::uint64_t bytes = 0, checksum = 14695981039346656037u;  // of what LPT1 took (FNV-1a)

private:
    const std::vector<std::uint16_t>& keys_;
    std::size_t next_ = 0;
    bool offered_ = false, timed_ = false;
    std::uint32_t ticks_ = 0;
    Clock::time_point taken_{};
    Clock::duration last_key_time_{};
};

std::vector<std::uint16_t> keys_of(const char* script) {
    std::vector<std::uint16_t> keys;
    for (const host::ScriptStep& step : host::parse_key_script(script).steps)
        if (step.is_key()) keys.push_back(step.key);
    return keys;
}

void last_key(benchmark::State& state, const char* script, NumberMode mode) {
    const std::vector<std::uint16_t> keys = keys_of(script);
    for (auto _ : state) {
        TimingHost host(keys);
        auto pc = std::make_unique<VirtualPC>(host, MachineConfig{});
        auto program = std::make_unique<Program>(*pc, mode);
        program->run();
        state.SetIterationTime(std::chrono::duration<double>(host.last_key_time()).count());
        state.counters["bytes"] = static_cast<double>(host.bytes);
        state.counters["checksum"] = static_cast<double>(host.checksum % 1000000007u);
    }
}

// The keys, by what they make the program do.
struct SlowKey {
    const char* name;
    const char* script;
};
constexpr SlowKey kSlowKeys[] = {
    // The bond's yield search at a price of 0.
    {"BondYieldAtPriceZero", "L7.5{ENTER}2{ENTER}{DOWN}0{ENTER}"},
    {"BondYieldAtPriceZeroHalfYears", "L{C-C}360.5{ENTER}8{ENTER}{DOWN}0{ENTER}"},
    // The depreciation crossover over lives and rates that search far.
    {"DepreciationCrossoverNegativeAmounts", "M837{ENTER}0-999999999999999={ENTER}0-1={ENTER}100{ENTER}"},
    {"DepreciationCrossoverLongLife", "M0.9{ENTER}65535{ENTER}0.5{ENTER}105{ENTER}"},
    // Entering the worksheet again: the crossover comes from the run's cache.
    {"DepreciationCrossoverEnteredAgain",
     "M837{ENTER}0-999999999999999={ENTER}0-1={ENTER}100{ENTER}{ESC}M"},
    // Print jobs: the declining-balance schedule of 65,535 years printed on
    // LPT1, every row "Overflow" (a rate beyond the largest magnitude) and
    // the same rows at 200 %.
    {"PrintDepreciationOverflowRows",
     "M2{ENTER}65535{ENTER}360{ENTER}99999999999999999999*99999999999999999999={ENTER}{LEFT}C"},
    {"PrintDepreciationOrdinaryRows", "M2{ENTER}65535{ENTER}360{ENTER}200{ENTER}{LEFT}C"},
};

void register_all() {
    for (const SlowKey& k : kSlowKeys) {
        for (const NumberMode mode : {NumberMode::classic, NumberMode::precise}) {
            const std::string name = std::string("BM_SlowKey/") + k.name + (mode == NumberMode::precise ? "/precise" : "/classic");
            benchmark::RegisterBenchmark(name.c_str(), last_key, k.script, mode)
                ->UseManualTime()
                // A fixed count: a key that costs next to nothing would
                // otherwise have its whole script played for ever.
                ->Iterations(25)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

const int kRegistered = (register_all(), 0);

}  // namespace
}  // namespace fincalc
