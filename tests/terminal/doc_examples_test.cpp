// The examples of the README and of the manual page, run as written in a
// shell in tmux, and checked against what each says it shows.
//
// An example is marked in its document by a line before its commands:
//   README.md:     <!-- example: FIELDS -->  then the commands, indented by 4
//   doc/fincalc.1: .\" example: FIELDS       then the commands in .EX ... .EE
// FIELDS are separated by " | ":
//   keys KEYS  the keys typed (key-script syntax) into the first command that
//              starts fincalc in the terminal, once its menu shows;
//   file NAME  the text to find is in this file of the example's directory
//              (its home), not on the screen;
//   shows TEXT what the example shows (the rest of the line, blanks included).
// Every command must end with status 0; the commands run in the example's
// own directory, its home, with fincalc on the PATH and as build/fincalc. A
// new example needs only its marker.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

const std::string kSource = std::string(FINCALC_GOLDEN_DIR) + "/../..";

struct Example {
    std::string where;  // document and line
    std::vector<std::string> commands;
    std::string keys, file, shows;
};

void parse_fields(const std::string& fields, Example& e) {
    std::size_t from = 0;
    for (;;) {
        const auto bar = fields.find(" | ", from);
        const std::string field = fields.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        const auto blank = field.find(' ');
        const std::string name = field.substr(0, blank), value = blank == std::string::npos ? "" : field.substr(blank + 1);
        if (name == "keys") e.keys = value;
        else if (name == "file") e.file = value;
        else if (name == "shows") e.shows = value;
        else ADD_FAILURE() << e.where << ": unknown field '" << name << "'";
        if (bar == std::string::npos) return;
        from = bar + 3;
    }
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A command of the manual as it reads on the page.
std::string unescape_roff(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const std::string rest = line.substr(i + 1);
        if (rest.rfind("(ti", 0) == 0) out += '~', i += 3;
        else if (rest.rfind("(aq", 0) == 0) out += '\'', i += 3;
        else if (rest.rfind("(ha", 0) == 0) out += '^', i += 3;
        else if (rest[0] == '-') out += '-', ++i;
        else if (rest[0] == 'e') out += '\\', ++i;
        else if (rest[0] == '&') ++i;
        else out += line[i];
    }
    return out;
}

std::vector<Example> readme_examples() {
    std::vector<Example> examples;
    const std::vector<std::string> lines = lines_of(read_file(kSource + "/README.md"));
    const std::string open = "<!-- example: ", close = " -->";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        if (l.rfind(open, 0) != 0 || l.size() < open.size() + close.size()) continue;
        Example e;
        e.where = "README.md:" + std::to_string(i + 1);
        parse_fields(l.substr(open.size(), l.size() - open.size() - close.size()), e);
        for (std::size_t j = i + 1; j < lines.size() && lines[j].rfind("    ", 0) == 0; ++j)
            e.commands.push_back(lines[j].substr(4));
        examples.push_back(e);
    }
    return examples;
}

std::vector<Example> manual_examples() {
    std::vector<Example> examples;
    const std::vector<std::string> lines = lines_of(read_file(kSource + "/doc/fincalc.1"));
    const std::string open = ".\\\" example: ";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(open, 0) != 0) continue;
        Example e;
        e.where = "doc/fincalc.1:" + std::to_string(i + 1);
        parse_fields(lines[i].substr(open.size()), e);
        std::size_t j = i + 1;
        while (j < lines.size() && lines[j] != ".EX") ++j;
        // A line that ends in a pipe goes on in the next, as the shell reads it.
        bool goes_on = false;
        for (++j; j < lines.size() && lines[j] != ".EE"; ++j) {
            const std::string command = unescape_roff(lines[j]);
            if (goes_on) e.commands.back() += " " + command;
            else e.commands.push_back(command);
            goes_on = !command.empty() && command.back() == '|';
        }
        examples.push_back(e);
    }
    return examples;
}

// Types a key script into the pane: characters as they are, named keys by
// their tmux names; ESC is followed by a pause, so that the terminal host
// does not read it as the start of a sequence.
void type_keys(TmuxSession& t, const std::string& keys) {
    std::string text;
    auto flush = [&] {
        if (!text.empty()) t.type(text);
        text.clear();
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] != '{') {
            text += keys[i];
            continue;
        }
        const auto end = keys.find('}', i);
        const std::string name = keys.substr(i + 1, end - i - 1);
        i = end;
        flush();
        if (name == "ENTER") {
            t.send_keys("Enter");
        } else if (name == "ESC") {
            t.send_keys("Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        } else {
            t.send_keys(name);  // F1..F10, arrows by their tmux names
        }
    }
    flush();
}

void run_example(const Example& e, const std::string& home) {
    SCOPED_TRACE(e.where);
    ASSERT_FALSE(e.commands.empty()) << "the example has no commands";
    ASSERT_FALSE(e.shows.empty()) << "the example says nothing it shows";
    // fincalc is on the PATH, and build/fincalc (where ./run.sh leaves it)
    // is there too.
    std::filesystem::create_directories(home + "/build");
    std::filesystem::create_symlink(TmuxSession::binary(), home + "/build/fincalc");
    const std::string bin = std::filesystem::path(TmuxSession::binary()).parent_path().string();
    TmuxSession t(80, 60);
    t.enter_line("cd '" + home + "' && export HOME='" + home + "' PATH='" + bin + "':\"$PATH\"");
    std::string seen;
    bool keys_typed = false;
    for (std::size_t n = 0; n < e.commands.size(); ++n) {
        const std::string done = "EXAMPLE-DONE-" + std::to_string(n) + "=";
        t.enter_line("clear; " + e.commands[n] + "; echo " + done + "$?");
        // The subcommands solve and table take no terminal either, nor a
        // command that does not run fincalc.
        const bool terminal = e.commands[n].find("fincalc") != std::string::npos &&
                              e.commands[n].find("--headless") == std::string::npos &&
                              e.commands[n].find("--help") == std::string::npos &&
                              e.commands[n].find("--version") == std::string::npos &&
                              e.commands[n].find("fincalc solve ") == std::string::npos &&
                              e.commands[n].find("fincalc table ") == std::string::npos;
        if (terminal && !keys_typed) {
            ASSERT_TRUE(t.shows(kMenuPrompt.data()));
            type_keys(t, e.keys);
            keys_typed = true;
        }
        // The typed command line holds done too (before "$?"): wait for its
        // output, done and a digit.
        const auto finished = [&] {
            const std::string pane = t.capture();
            for (auto at = pane.find(done); at != std::string::npos; at = pane.find(done, at + 1))
                if (at + done.size() < pane.size() && std::isdigit(static_cast<unsigned char>(pane[at + done.size()])))
                    return true;
            return false;
        };
        ASSERT_TRUE(TmuxSession::wait_until(finished)) << e.commands[n] << "\n" << t.capture();
        const std::string screen = t.capture();
        EXPECT_NE(screen.find(done + "0"), std::string::npos) << e.commands[n] << " failed:\n" << screen;
        seen += screen;
    }
    if (!e.keys.empty()) {
        EXPECT_TRUE(keys_typed) << "no command starts fincalc in the terminal for its keys";
    }
    if (!e.file.empty()) seen = read_file(home + "/" + e.file);
    EXPECT_NE(seen.find(e.shows), std::string::npos) << "it does not show \"" << e.shows << "\":\n" << seen;
}

class DocExamples : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    }
};

TEST_F(DocExamples, ReadmeExamplesShowWhatTheySay) {
    const std::vector<Example> examples = readme_examples();
    ASSERT_FALSE(examples.empty()) << "no example marked in README.md";
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const std::string home = temp_path("readme-example-" + std::to_string(i));
        run_example(examples[i], home);
        std::filesystem::remove_all(home);
    }
}

TEST_F(DocExamples, ManualExamplesShowWhatTheySay) {
    const std::vector<Example> examples = manual_examples();
    ASSERT_FALSE(examples.empty()) << "no example marked in doc/fincalc.1";
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const std::string home = temp_path("manual-example-" + std::to_string(i));
        run_example(examples[i], home);
        std::filesystem::remove_all(home);
    }
}

}  // namespace
}  // namespace fincalc::test
