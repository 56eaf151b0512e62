// Whole processes: one `fincalc solve loan` beside one `fincalc --version`,
// each started, run to its end and waited for, with its output thrown away.
// The difference is what driving the worksheet on the virtual PC costs a
// script over starting the program at all.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

void run_process(benchmark::State& state, std::vector<const char*> args) {
    args.insert(args.begin(), FINCALC_BINARY);
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawn(&pid, FINCALC_BINARY, &actions, nullptr, const_cast<char* const*>(args.data()), environ) != 0) {
            state.SkipWithError("cannot start fincalc");
            break;
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("fincalc failed");
            break;
        }
    }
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

BENCHMARK(BM_ProcessVersion)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSolveLoan)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessSolveLoanRate)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcessTableLoanCsv)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
