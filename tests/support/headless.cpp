/*
 * Runs the program headless inside the test process and checks text against stored golden files. A
 * key script and arguments become command-line words, pass through the host's parser and come back
 * as a status and two texts. The golden comparison puts a placeholder for the version in banner
 * lines, then either rewrites the file or reports how the two differ.
 */
#include "support/headless.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/program.h"
#include "host/command_line.h"
#include "host/headless_host.h"
#include "support/scratch.h"

namespace fincalc::test {

HeadlessRun run_headless(const std::string& keys, const std::vector<std::string>& args) {
    std::vector<std::string> words = {"--headless", "--keys", keys};
    words.insert(words.end(), args.begin(), args.end());
    // The screen tests compare what the printer receives: a port file gets
    // the printer's bytes unless the test asks for text.
    const bool form_given = std::find_if(args.begin(), args.end(), [](const std::string& a) {
                                return a == "--port-text" || a == "--port-raw";
                            }) != args.end();
    if (!form_given) words.push_back("--port-raw");
    HeadlessRun run;
    const auto parsed = host::parse_command_line(words);
    // A command line the parser refuses never reaches the host: the test sees status 2 and the
    // parser's message in err, and out stays empty.
    if (!parsed.error.empty()) {
        run.status = 2;
        run.err = parsed.error;
        return run;
    }
    std::ostringstream out, err;
    run.status = host::run_headless(parsed.options, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

// A run's banner names the version, which goldens do not: they hold
// "fincalc {version}" in its place, so that a new version changes no golden.
std::string with_version_placeholder(std::string text) {
    const std::string banner = std::string("fincalc ") + kVersion;
    const std::string placeholder = "fincalc {version}";
    for (std::size_t at = 0; (at = text.find(banner, at)) != std::string::npos;) {
        const std::size_t end = at + banner.size();
        // The banner counts only when it fills a line. With version 1.2, a line that reads fincalc
        // 1.23 is left alone, because a 3 follows the match.
        const bool whole_line = (at == 0 || text[at - 1] == '\n') && (end == text.size() || text[end] == '\r' || text[end] == '\n');
        if (whole_line) {
            text.replace(at, banner.size(), placeholder);
            at += placeholder.size();
        } else {
            at = end;
        }
    }
    return text;
}

}  // namespace

std::string compare_golden(const std::string& name, const std::string& shown) {
    const std::string path = std::string(FINCALC_GOLDEN_DIR) + "/" + name;
    // Done before the update branch too, so a rewritten golden holds the placeholder and not the
    // current version.
    const std::string text = with_version_placeholder(shown);
    const char* update = std::getenv("FINCALC_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << text;
        return {};
    }
    if (!std::filesystem::exists(path)) return "golden file " + path + " is missing (FINCALC_UPDATE_GOLDEN=1 writes it)";
    const std::string expected = read_file(path);
    if (expected == text) return {};
    std::istringstream a(expected), b(text);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = static_cast<bool>(std::getline(a, la));
        const bool gb = static_cast<bool>(std::getline(b, lb));
        if (!ga && !gb) break;
        if (!ga || !gb || la != lb)
            return "golden " + name + " differs at line " + std::to_string(line) + "\n  expected: " + (ga ? la : "<end>") +
                   "\n  actual:   " + (gb ? lb : "<end>") + "\n--- actual output ---\n" + text;
    }
    // Reached when getline gave equal lines although the bytes differ, as when only one side ends
    // with an LF.
    return "golden " + name + " differs\n" + text;
}

std::string temp_path(const std::string& name) {
    const auto path = std::filesystem::path(scratch_dir()) / name;
    // With the error code a file system error does not throw. Asking twice for one name deletes
    // what the first caller put there.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
    return path.string();
}

}  // namespace fincalc::test
