// Printing to a port file: the longest schedule table (65,535 rows and its
// note, about 4.8 MB) printed through the port sink to a file, the same bytes
// fed to the sink one at a time as the printer service hands them over, and
// the same bytes written with one write(), all in the same run, so that the
// sink's cost can be read beside the least the kernel needs for the bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "calculator/calculator.h"
#include "host/port_sink.h"
#include "numeric/convert.h"
#include "platform/virtual_pc.h"
#include "shell/printer.h"
#include "support/worksheet_machine.h"
#include "worksheets/framework/worksheet.h"
#include "worksheets/tvm/schedule.h"

namespace {

using namespace fincalc;

// A PC whose one port, LPT1, is a port sink, or (capture set) a string.
class PortHost : public Host {
public:
    host::PortSink sink;
    std::string* capture = nullptr;

    std::uint16_t next_key() override { return 0x011B; }
    bool key_waiting() override { return false; }
    std::uint32_t tick_count() override { return ++ticks_; }
    bool port_installed(PortId p) const override { return p == PortId::lpt1; }
    bool port_ready(PortId) override { return capture != nullptr || sink.ready(); }
    bool port_write(PortId, std::uint8_t byte) override {
        if (capture == nullptr) return sink.write(byte);
        capture->push_back(static_cast<char>(byte));
        return true;
    }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

private:
    std::uint32_t ticks_ = 0;
};

// The loan worksheet's lines of the longest table: 1,000 at 12 % a year,
// monthly, paying only the interest, for 10^15 years: cut at 65,535 rows.
struct LoanPrinter : test::WorksheetMachine<PortHost> {
    LoanPrinter() {
        build();
        lines(function::loan, {"1000", "12", "12", "1000000000000000", "10", "0"});
    }
    void print() { print_schedule_table(*ws); }
};

// Time spent in the kernel by this process so far, in milliseconds: the
// part of a port's cost that the blocks of the sink are there to cut.
double kernel_ms() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
}

// Reports the kernel time of the timed part of every iteration, per iteration.
class KernelTime {
public:
    explicit KernelTime(benchmark::State& state) : state_(state) {}
    void start() { started_ = kernel_ms(); }
    void stop() { total_ += kernel_ms() - started_; }
    ~KernelTime() {
        state_.counters["kernel_ms"] =
            benchmark::Counter(total_, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State& state_;
    double started_ = 0, total_ = 0;
};

std::string port_file() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/fincalc_port_bench_" +
           std::to_string(::getpid()) + ".prn";
}

const std::string& table_bytes() {
    static const std::string bytes = [] {
        std::string captured;
        LoanPrinter p;
        p.host.capture = &captured;
        p.print();
        return captured;
    }();
    return bytes;
}

void BM_PrintLongestTableToAFile(benchmark::State& state) {
    const std::string path = port_file();
    LoanPrinter p;
    KernelTime kernel(state);
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        std::string why;
        p.host.sink.install(path, why, host::PortForm::raw);
        state.ResumeTiming();
        kernel.start();
        p.print();
        p.host.sink.finish();
        kernel.stop();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * table_bytes().size()));
    ::unlink(path.c_str());
}

void BM_SinkTakesTheTableByteByByte(benchmark::State& state) {
    const std::string& bytes = table_bytes();
    const std::string path = port_file();
    KernelTime kernel(state);
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        host::PortSink sink;
        std::string why;
        sink.install(path, why, host::PortForm::raw);
        state.ResumeTiming();
        kernel.start();
        bool ok = true;
        for (const char c : bytes) ok = sink.write(static_cast<std::uint8_t>(c)) && ok;
        sink.finish();
        kernel.stop();
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    ::unlink(path.c_str());
}

void BM_OneWriteOfTheSameBytes(benchmark::State& state) {
    const std::string& bytes = table_bytes();
    const std::string path = port_file();
    KernelTime kernel(state);
    for (auto _ : state) {
        state.PauseTiming();
        ::unlink(path.c_str());
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
        state.ResumeTiming();
        kernel.start();
        benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        kernel.stop();
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    ::unlink(path.c_str());
}

BENCHMARK(BM_PrintLongestTableToAFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SinkTakesTheTableByteByByte)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OneWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
