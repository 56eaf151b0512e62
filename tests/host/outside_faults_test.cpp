// What comes from outside fincalc and must not steer it: closed standard
// descriptors, bytes from files and the command line that reach a message,
// and recordings that would block or lead elsewhere.
#include <gtest/gtest.h>

#include "app/saved_work.h"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "host/command_line.h"
#include "host/headless_host.h"
#include "host/key_tap.h"
#include "host/shown_text.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

// Replaces any earlier content, and binary mode keeps the bytes as given. The temporary stream
// closes at the end of the statement, so the file is complete before anything reads it. Inside
// this namespace the name hides the system call, which is why that one is written ::write.
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// No byte that a terminal takes as a control: C0, DEL, and the C1 range as
// raw bytes or as UTF-8.
bool free_of_controls(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below 0x20, so
        // every non-ASCII letter would be flagged.
        const auto c = static_cast<unsigned char>(text[i]);
        // Only a line feed in the last position passes; one in the middle, as from a crafted file
        // name, is still a control.
        if (c == '\n' && i + 1 == text.size()) continue;  // the message's own line end
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0 && (i == 0 || static_cast<unsigned char>(text[i - 1]) == 0xC2)))
            return false;
    }
    return true;
}

// Well-formed UTF-8 passes unchanged, even C2 A0, the first character after the C1 range.
// Malformed sequences are escaped byte by byte: C0 9B, for instance, is an overlong spelling of
// 0x1B, the escape character.
TEST(OutsideText, ControlBytesAndBytesThatAreNotUtf8AreEscaped) {
    const struct {
        // These are std::string because one input ends in a NUL byte, where a C string would stop.
        // Some literals are split, as in "\x9B" "31m", because a hex escape would otherwise
        // swallow the digits after it.
        std::string in, out;
    } cases[] = {
        {"/home/ann/state", "/home/ann/state"},
        {"pi π, box ┌─┐, 😀", "pi π, box ┌─┐, 😀"},
        {"\x1B]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"line\nbreak\rtab\t", "line\\x0Abreak\\x0Dtab\\x09"},
        {"del\x7F nul" + std::string(1, '\0'), "del\\x7F nul\\x00"},
        {"\x9B" "31m raw C1", "\\x9B31m raw C1"},
        {"\xC2\x9B" "31m C1 as UTF-8", "\\xC2\\x9B31m C1 as UTF-8"},
        {"\xC2\xA0 no-break space", "\xC2\xA0 no-break space"},
        {"cut \xE2\x94", "cut \\xE2\\x94"},
        {"overlong \xC0\x9B", "overlong \\xC0\\x9B"},
        {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(shown(c.in), c.out) << c.out;
}

TEST(OutsideText, TextFromFilesAndTheCommandLineReachesMessagesEscaped) {
    // Three terminal sequences in one text: a window title ended by BEL, a clear screen, and a C1
    // control introducer encoded as UTF-8.
    const std::string crafted = "\x1B]0;owned\x07\x1B[2J\xC2\x9B" "1m";
    // A state file whose version line is crafted.
    const std::string state = test::temp_path("crafted.state");
    write(state, "fincalc-state " + crafted + "\nend\n");
    const test::HeadlessRun version = test::run_headless("{ESC}", {"--state", state});
    EXPECT_NE(version.err.find("it has version \\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B1m, not " +
                               std::to_string(fincalc::saved_work_version)),
              std::string::npos)
        << version.err;
    // A keys file with a crafted key name, a port and a state file with crafted paths, an unknown option.
    const std::string keys = test::temp_path("crafted.keys");
    write(keys, "{" + crafted + "}");
    // This directory is not created here, so the port and state paths below it cannot be opened
    // and the messages have to quote them.
    const std::string dir = test::temp_path("crafted-dir");
    const std::vector<std::vector<std::string>> command_lines = {
        {"--headless", "--keys-file", keys},
        {"--headless", "--keys", "", "--lpt1", dir + "/" + crafted + "/tape"},
        {"--headless", "--keys", "", "--state", dir + "/" + crafted + "/state"},
        {"--headless", "--keys", "", "--video-mode", crafted},
        {"--" + crafted},
    };
    std::vector<std::string> messages = {version.err};
    for (const auto& words : command_lines) {
        const ParsedOptions parsed = parse_command_line(words);
        // A refused command line carries its message in the parse result and is not run. One that
        // parses has to fail during the run and write its message to err.
        if (!parsed.error.empty()) {
            messages.push_back(parsed.error);
            continue;
        }
        std::ostringstream out, err;
        run_headless(parsed.options, out, err);
        messages.push_back(err.str());
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
        // Looking for the escaped form as well keeps an empty message, or one that drops the
        // crafted text, from passing the control check.
        EXPECT_NE(messages[i].find("\\x1B]0;owned\\x07"), std::string::npos) << i << ": " << messages[i];
        EXPECT_TRUE(free_of_controls(messages[i])) << i << ": " << messages[i];
    }
}

// Runs the fincalc binary with some of the standard descriptors closed.
int run_with_closed(const std::vector<int>& closed, const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // A new file takes the lowest free descriptor. With 1 closed, the first file the program
        // opens could become its standard output, and dumps would land in the tape or the state
        // file.
        for (int fd : closed) ::close(fd);
        std::vector<char*> argv;
        static std::string binary = FINCALC_BINARY;
        argv.push_back(binary.data());
        // execv takes pointers to writable characters, so the arguments are copied, and the loop
        // goes by reference to point into the copies themselves.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        // The list must end in a null pointer. execv returns only on failure; the child then
        // leaves with 127 through _exit, without running the test program's own exit handlers.
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A death by signal becomes 128 plus its number, so a crash cannot look like exit status 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(OutsideDescriptors, ClosedStandardDescriptorsNeverCarryDumpsOrMessagesIntoAFile) {
    const std::vector<std::vector<int>> closed_sets = {{1}, {2}, {1, 2}, {0, 1, 2}};
    int n = 0;
    for (const auto& closed : closed_sets) {
        // The trace shows the index of the set, one less than the number in the file names: the
        // set {1} is traced as 0 and uses closed-1.prn.
        SCOPED_TRACE(n);
        const std::string tape = test::temp_path("closed-" + std::to_string(++n) + ".prn");
        const std::string state = test::temp_path("closed-" + std::to_string(n) + ".state");
        write(state, "not a state file\n");  // a message on standard error: it is set aside
        // The tape of 1+2= on LPT1, a dump, and the end through the menu.
        EXPECT_EQ(run_with_closed(closed, {"--headless", "--keys", "AP1+2={DUMP}{ESC}{ESC}", "--lpt1", tape,
                                           "--port-raw", "--state", state}),
                  0);
        const std::string printed = test::read_file(tape);
        // The tape must begin with its own line break, so a stray byte ahead of it fails here.
        EXPECT_EQ(printed.substr(0, 2), "\r\n") << printed;
        EXPECT_NE(printed.find("3."), std::string::npos) << printed;
        for (const char* foreign : {"@screen", "fincalc", "Tape"}) EXPECT_EQ(printed.find(foreign), std::string::npos) << foreign;
        // The unusable file is kept under .bad with its exact content, while a fresh state file
        // takes the old name.
        EXPECT_EQ(test::read_file(state + ".bad"), "not a state file\n");
        EXPECT_NE(test::read_file(state).find("fincalc-state " + std::to_string(fincalc::saved_work_version) + "\n"),
                  std::string::npos);
    }
}

// Opens a recording in a child that SIGALRM ends if the open blocks.
struct RecordOpen {
    bool blocked = false;
    bool opened = false;
    std::string why;
};

RecordOpen open_recording(const std::string& path) {
    int pipe_fds[2];
    // The empty result satisfies no case below: a refusal needs a reason, and a success needs
    // opened to be true.
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipe_fds[0]);
        ::alarm(5);
        KeyRecorder recorder;
        std::string why;
        const bool opened = recorder.open(path, why);
        // The child shares no memory with the parent, so the outcome travels through the pipe: "1"
        // or "0" first, then the reason.
        const std::string report = (opened ? "1" : "0") + why;
        ssize_t ignored = ::write(pipe_fds[1], report.data(), report.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    // The parent has closed its own write end by now; with that still open, the loop below would
    // never see the end of the pipe.
    std::string report;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    RecordOpen result;
    result.blocked = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    result.opened = !report.empty() && report[0] == '1';
    // An empty report means the child ended before writing, and substr(1) on an empty string would
    // throw.
    result.why = report.empty() ? report : report.substr(1);
    return result;
}

TEST(OutsideRecording, ARecordingIsRefusedWithItsReasonWhereItWouldBlockOrLeadElsewhere) {
    const std::string dir = test::temp_path("record-kinds");
    std::filesystem::create_directories(dir + "/directory");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    write(dir + "/target", "");
    // Link targets resolve from the link's own directory. This one leads to an existing regular
    // file, so only the link itself can be the reason for the refusal.
    std::filesystem::create_symlink("target", dir + "/link");
    std::filesystem::create_symlink("nowhere", dir + "/dangling");
    const struct {
        std::string path;
        std::string why;  // empty: opened
    } cases[] = {
        {dir + "/fifo", dir + "/fifo is a FIFO that no program reads; start its reader first"},
        {dir + "/link", dir + "/link is a symbolic link; the keys are recorded only into a file named itself, never "
                              "through a link, which could lead anywhere"},
        {dir + "/dangling", dir + "/dangling is a symbolic link; the keys are recorded only into a file named itself, "
                                  "never through a link, which could lead anywhere"},
        {dir + "/directory", dir + "/directory: Is a directory"},
        {dir + "/missing/keys", dir + "/missing/keys: No such file or directory"},
        {dir + "/target", ""},
        {dir + "/new", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const RecordOpen open = open_recording(c.path);
        EXPECT_FALSE(open.blocked);
        EXPECT_EQ(open.opened, c.why.empty());
        EXPECT_EQ(open.why, c.why);
    }
    // Opening through the dangling link could have created its target.
    EXPECT_FALSE(std::filesystem::exists(dir + "/nowhere"));
    // A FIFO with a reader takes the keys.
    const int reader = ::open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        // The reader stays open while the recorder comes and goes, so the byte written here waits
        // in the FIFO until it is read.
        KeyRecorder recorder;
        std::string why;
        ASSERT_TRUE(recorder.open(dir + "/fifo", why)) << why;
        recorder.record(0x1E61);
        EXPECT_EQ(recorder.error(), "");
    }
    char got[8] = {};
    // Key 0x1E61 is recorded as the single character "a", with no line end after it.
    EXPECT_EQ(::read(reader, got, sizeof got), 1);
    EXPECT_EQ(got[0], 'a');
    ::close(reader);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace fincalc::host
