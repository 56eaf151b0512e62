// Whole processes: one `fincalc solve loan` beside one `fincalc --version`,
// each started, run to its end and waited for, with its output thrown away.
// The difference is what driving the worksheet on the virtual PC costs a
// script over starting the program at all. And 10,000 loan payments from one
// --cases file in one process, beside one process a plan: the time per plan.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns false (and says why in state) when a run fails.
bool run_once(benchmark::State& state, const std::vector<const char*>& args, posix_spawn_file_actions_t& actions,
              int allowed_status = 0) {
    pid_t pid = 0;
    if (posix_spawn(&pid, FINCALC_BINARY, &actions, nullptr, const_cast<char* const*>(args.data()), environ) != 0) {
        state.SkipWithError("cannot start fincalc");
        return false;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != allowed_status) {
        state.SkipWithError("fincalc failed");
        return false;
    }
    return true;
}

void run_process(benchmark::State& state, std::vector<const char*> args) {
    args.insert(args.begin(), FINCALC_BINARY);
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
        if (!run_once(state, args, actions)) break;
    posix_spawn_file_actions_destroy(&actions);
}

void BM_ProcessVersion(benchmark::State& state) { run_process(state, {"--version"}); }
void BM_ProcessSolveLoan(benchmark::State& state) {
    run_process(state, {"solve", "loan", "amount=100000", "rate=7", "periods=12", "years=30"});
}
void BM_ProcessSolveLoanRate(benchmark::State& state) {
    run_process(state, {"solve", "loan", "amount=100000", "periods=12", "years=30", "payment=700"});
}
void BM_ProcessTableLoanCsv(benchmark::State& state) {
    run_process(state, {"table", "loan", "amount=100000", "rate=7", "periods=12", "years=30", "--csv"});
}

// 10,000 plans of a loan (amounts and rates varied), one a row, in one
// process; the figure per plan is the process's time over the rows.
void BM_ProcessCasesLoan10000(benchmark::State& state) {
    constexpr int kPlans = 10000;
    char path[] = "/tmp/fincalc-cases-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot make the cases file");
        return;
    }
    std::string csv = "amount,rate\n";
    for (int i = 0; i < kPlans; ++i)
        csv += std::to_string(50000 + 37 * i) + "," + std::to_string(3 + i % 50) + "." + std::to_string(i % 100) + "\n";
    const bool written = ::write(fd, csv.data(), csv.size()) == static_cast<ssize_t>(csv.size());
    ::close(fd);
    std::vector<const char*> args = {FINCALC_BINARY, "solve", "loan", "periods=12", "years=30", "--cases", path, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state)
        if (!written || !run_once(state, args, actions)) break;
    posix_spawn_file_actions_destroy(&actions);
    ::unlink(path);
    // Microseconds a plan: the rate of millionths of plans, inverted.
    state.counters["us_per_plan"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kPlans * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The internal rate over one cell and over 88: the cost grows with the cells,
// the investment typed after them so that the rate is searched once.
std::string irr_cells(int n) {
    std::string flows = "flows=";
    for (int i = 0; i < n; ++i) flows += (i == 0 ? "" : " ") + std::to_string(100 + i);
    return flows;
}
void BM_ProcessSolveIrr(benchmark::State& state) {
    const std::string flows = irr_cells(static_cast<int>(state.range(0)));
    run_process(state, {"solve", "irr", "investment=5000", flows.c_str()});
}

BENCHMARK(BM_ProcessVersion)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSolveLoan)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSolveLoanRate)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessTableLoanCsv)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSolveIrr)->Arg(1)->Arg(88)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessCasesLoan10000)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
