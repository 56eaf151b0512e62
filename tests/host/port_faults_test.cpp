// Printer files that stop taking bytes in the middle of a job: a full disk,
// a file size limit reached, a FIFO whose reader goes away. The job ends
// with the busy message, fincalc goes on, and the file holds exactly the
// start of what a working printer would have received; the next run's first
// job ends the line it was cut in. And a state file on a disk that is full
// at its first save.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "support/fifo.h"
#include "support/headless.h"
#include "support/tmux.h"

namespace fincalc::test {
namespace {

// A ten-year loan and its printed table (about 9 KB).
constexpr const char* kPrintLoanTable = "J10000{ENTER}12{ENTER}12{ENTER}10{ENTER}{LEFT}";
constexpr const char* kBusy = "Printer is busy. Press any key to continue.";

struct BinaryRun {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
};

// Runs the fincalc binary headless with a file size limit (0: none).
BinaryRun run_binary(const std::vector<std::string>& args, rlim_t file_size_limit = 0) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], STDOUT_FILENO);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        if (file_size_limit != 0) {
            const rlimit limit{file_size_limit, file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        std::string binary = TmuxSession::binary();
        argv.push_back(binary.data());
        std::vector<std::string> words = args;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    BinaryRun run;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) run.out.append(buf, static_cast<std::size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

BinaryRun print_table_to(const std::string& path, rlim_t file_size_limit = 0) {
    // The printer's bytes, so that a file and a FIFO receive the same.
    return run_binary({"--headless", "--keys", kPrintLoanTable, "--lpt1", path, "--port-raw"}, file_size_limit);
}

// What the printer receives when nothing goes wrong.
std::string whole_table() {
    const std::string path = temp_path("whole.prn");
    const BinaryRun run = print_table_to(path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.find(kBusy), std::string::npos) << run.out;
    return read_file(path);
}

TEST(PortFaults, AFullDiskEndsTheJobAsBusy) {
    const BinaryRun run = print_table_to("/dev/full");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find(kBusy), std::string::npos) << run.out;
}

TEST(PortFaults, AFileThatCannotGrowKeepsTheStartOfTheJob) {
    const std::string whole = whole_table();
    ASSERT_GT(whole.size(), 4000u);
    const std::string path = temp_path("limited.prn");
    const BinaryRun run = print_table_to(path, 3000);
    EXPECT_EQ(run.status, 0) << "fincalc did not survive the file size limit";
    EXPECT_NE(run.out.find(kBusy), std::string::npos) << run.out;
    const std::string kept = read_file(path);
    EXPECT_LE(kept.size(), 3000u);
    EXPECT_EQ(kept, whole.substr(0, kept.size()));
}

// The disk fills in the middle of the first job; the second job, which
// would start by ending the cut line and its page, cannot write that either:
// both end as busy, and the file holds the start of the first job only.
TEST(PortFaults, AJobAfterOneCutByAFullDiskAddsNothingThatCannotBeWritten) {
    const std::string whole = whole_table();
    const std::string path = temp_path("filled.prn");
    const BinaryRun run = run_binary({"--headless", "--keys", std::string(kPrintLoanTable) + "{DUMP}x{LEFT}{DUMP}x",
                                      "--lpt1", path, "--port-raw"},
                                     3000);
    EXPECT_EQ(run.status, 0);
    const std::size_t first = run.out.find(kBusy);
    ASSERT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(kBusy, first + 1), std::string::npos) << run.out;
    const std::string kept = read_file(path);
    EXPECT_LE(kept.size(), 3000u);
    EXPECT_EQ(kept, whole.substr(0, kept.size()));
}

// A port file an earlier run was cut off in, in the middle of a line: the
// next run's first job ends that line and its page before its title, as a
// job after one cut in the same run does; a file that ends a line or a page
// is appended to as it is. In both forms of the port file.
TEST(PortFaults, AFileCutByAnEarlierRunGetsItsLineAndPageEndedFirst) {
    const std::string whole = whole_table();
    const std::string path = temp_path("cut_before.prn");
    ASSERT_EQ(print_table_to(path, 3000).status, 0);
    const std::string cut = read_file(path);
    ASSERT_FALSE(cut.empty());
    ASSERT_NE(cut.back(), '\n');
    ASSERT_EQ(print_table_to(path).status, 0);
    EXPECT_EQ(read_file(path), cut + "\r\n\f" + whole);
    // Then whole: the next job goes straight on.
    ASSERT_EQ(print_table_to(path).status, 0);
    EXPECT_EQ(read_file(path), cut + "\r\n\f" + whole + whole);

    // Text: a line end is a line feed.
    const std::string text = temp_path("cut_before.txt");
    {
        std::ofstream(text, std::ios::binary) << "Borrow $   10,0";
    }
    ASSERT_EQ(run_binary({"--headless", "--keys", kPrintLoanTable, "--lpt1", text, "--port-text"}).status, 0);
    const std::string after = read_file(text);
    EXPECT_EQ(after.substr(0, 18), "Borrow $   10,0\n\fB");
}

// The disk is full at the first save (no byte can be written): the save
// fails and says so, and leaves no file behind, neither the new state file
// nor an empty one to take its place.
TEST(PortFaults, AFullDiskAtTheFirstSaveLeavesNoFile) {
    const std::string dir = temp_path("first_save");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    const std::string path = dir + "/state";
    const BinaryRun run = run_binary({"--headless", "--keys", "J100{ENTER}{ESC}{ESC}", "--state", path}, 1);
    EXPECT_NE(run.status, 128 + SIGXFSZ);
    struct stat st {};
    EXPECT_NE(::stat(path.c_str(), &st), 0) << "a file of " << st.st_size << " bytes is left";
    // The next run starts afresh, and saves once the disk has room.
    const BinaryRun again = run_binary({"--headless", "--keys", "{ESC}", "--state", path});
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(read_file(path).starts_with("fincalc-state "));
}

TEST(PortFaults, AFifoWhoseReaderLeavesKeepsTheStartOfTheJob) {
    const std::string whole = whole_table();
    FifoReader fifo;
    ASSERT_TRUE(fifo.open("leaving.fifo"));
    // A pipe of one page, so that the job cannot hide in the pipe's buffer.
    if (!fifo.one_page()) GTEST_SKIP() << "the FIFO's size cannot be set";
    // The reader takes the first 2,000 bytes and goes away.
    std::string received;
    std::thread read_some([&] {
        char buf[512];
        while (received.size() < 2000) {
            pollfd p{fifo.fd(), POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1) break;
            const ssize_t n = ::read(fifo.fd(), buf, std::min<std::size_t>(sizeof buf, 2000 - received.size()));
            if (n > 0) received.append(buf, static_cast<std::size_t>(n));
        }
        fifo.close();
    });
    const BinaryRun run = print_table_to(fifo.path());
    read_some.join();
    EXPECT_EQ(run.status, 0) << "fincalc did not survive the reader leaving";
    EXPECT_NE(run.out.find(kBusy), std::string::npos) << run.out;
    EXPECT_EQ(received, whole.substr(0, received.size()));
    EXPECT_EQ(received.size(), 2000u);
}

}  // namespace
}  // namespace fincalc::test
