// The benchmark programs' main: Google Benchmark's console report, then
// every Real40 figure divided by its double-precision partner's from the
// same run. Partners are found by name: "Real40Add" and "DoubleAdd", or
// "BM_IrrStoreAll88Cells" and "BM_IrrStoreAll88CellsDouble". With
// repetitions, only the medians are compared.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved report is plain text.
    explicit RatioReporter(OutputOptions options) : ConsoleReporter(options) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || (!run.aggregate_name.empty() && run.aggregate_name != "median")) {
                continue;
            }
            const std::string name = run.benchmark_name();
            if (seconds_.find(name) == seconds_.end()) {
                order_.push_back(name);
            }
            seconds_[name] = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        bool header = false;
        for (const std::string& name : order_) {
            const std::string partner = double_partner(name);
            const auto found = seconds_.find(partner);
            if (partner.empty() || found == seconds_.end() || found->second <= 0) {
                continue;
            }
            if (!header) {
                std::printf("\n%-60s %12s %12s %8s\n", "Real40 against double (CPU time, same run)", "Real40",
                            "double", "ratio");
                header = true;
            }
            const double mine = seconds_[name];
            std::printf("%-60s %12s %12s %7.2fx\n", name.c_str(), shown(mine).c_str(), shown(found->second).c_str(),
                        mine / found->second);
        }
    }

private:
    // The double-precision partner of a Real40 benchmark's name, or "".
    static std::string double_partner(const std::string& name) {
        if (name.find("Double") != std::string::npos) {
            return "";
        }
        if (const auto at = name.find("Real40"); at != std::string::npos) {
            return std::string(name).replace(at, 6, "Double");
        }
        // "Name", "Name/arg" or "Name_median": "Double" goes after Name.
        const auto end = name.find_first_of("/_", name.rfind("BM_") == 0 ? 3 : 0);
        return end == std::string::npos ? name + "Double" : std::string(name).insert(end, "Double");
    }

    static std::string shown(double seconds) {
        char text[32];
        if (seconds >= 1e-3) {
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        } else if (seconds >= 1e-6) {
            std::snprintf(text, sizeof text, "%.3f us", seconds * 1e6);
        } else {
            std::snprintf(text, sizeof text, "%.2f ns", seconds * 1e9);
        }
        return text;
    }

    std::map<std::string, double> seconds_;
    std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter(isatty(fileno(stdout)) != 0 ? benchmark::ConsoleReporter::OO_Defaults
                                                      : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
