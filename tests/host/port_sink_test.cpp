// The port sink: bytes collected and written in blocks, the printer's
// time-out contract kept, paths that cannot be used told apart from a FIFO
// with no reader, and a port file removed or renamed opened again by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/port_sink.h"
#include "support/fifo.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

using test::FifoReader;
using test::read_file;
using test::temp_path;

bool write_text(PortSink& sink, const std::string& text) {
    bool ok = true;
    for (const char c : text) ok = sink.write(static_cast<std::uint8_t>(c)) && ok;
    return ok;
}

// The block and time-out contract is about the printer's bytes: these
// port files get them as they are.
PortSink& installed(PortSink& sink, const std::string& path, PortForm form = PortForm::raw) {
    std::string why;
    EXPECT_EQ(sink.install(path, why, form), PortOpen::open) << why;
    return sink;
}

TEST(PortSink, BytesGoOutInBlocksAtLineEndsPagesAndWaits) {
    const std::string path = temp_path("blocks.prn");
    PortSink sink;
    installed(sink, path);
    // A short line waits in the sink ...
    EXPECT_TRUE(write_text(sink, "       5.    \r\n"));
    EXPECT_EQ(read_file(path), "");
    // ... until the host waits for a key,
    EXPECT_TRUE(sink.flush());
    EXPECT_EQ(read_file(path), "       5.    \r\n");
    // or a form feed ends the page,
    EXPECT_TRUE(write_text(sink, "row\r\n\f"));
    EXPECT_EQ(read_file(path), "       5.    \r\nrow\r\n\f");
    // or a line end finds a block gathered; between line ends nothing goes.
    const std::size_t before = read_file(path).size();
    const std::string block(20000, 'x');
    EXPECT_TRUE(write_text(sink, block));
    EXPECT_EQ(read_file(path).size(), before);
    EXPECT_TRUE(write_text(sink, "\r"));
    EXPECT_EQ(read_file(path).size(), before + block.size() + 1);
    // The last bytes go out when the run ends.
    EXPECT_TRUE(write_text(sink, "last\r"));
    EXPECT_EQ(sink.finish(), "");
    EXPECT_EQ(read_file(path).substr(before + block.size() + 1), "last\r");
}

TEST(PortSink, ABlockLongerThanALineIsWrittenWithoutOne) {
    const std::string path = temp_path("long.prn");
    PortSink sink;
    installed(sink, path);
    EXPECT_TRUE(write_text(sink, std::string(70000, 'y')));
    EXPECT_GE(read_file(path).size(), 65536u);
    EXPECT_EQ(sink.finish(), "");
    EXPECT_EQ(read_file(path), std::string(70000, 'y'));
}

// /dev/full takes no byte: every write of collected bytes fails.
class FullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
        std::string why;
        ASSERT_EQ(sink.install("/dev/full", why), PortOpen::open) << why;
    }
    PortSink sink;
};

TEST_F(FullDevice, ALostBlockIsTheTimeOutOfTheByteThatWroteIt) {
    EXPECT_TRUE(write_text(sink, "ab"));  // collected
    EXPECT_FALSE(sink.write('\f'));       // written, and lost: said at once
    EXPECT_TRUE(sink.write('c'));         // told once; the next bytes are collected again
    EXPECT_EQ(sink.finish(), "/dev/full: the last 1 byte could not be written: No space left on device");
}

TEST_F(FullDevice, ALossFoundWhileWaitingIsTheNextBytesTimeOut) {
    EXPECT_TRUE(write_text(sink, "ab\r\n"));
    EXPECT_FALSE(sink.flush());  // the host's flush before it waits for a key
    EXPECT_FALSE(sink.write('c'));
    EXPECT_TRUE(sink.write('d'));
    EXPECT_FALSE(sink.ready());  // 'd' cannot be written: the port is not ready
    EXPECT_TRUE(sink.write('e'));
    EXPECT_EQ(sink.finish(), "/dev/full: the last 1 byte could not be written: No space left on device");
}

TEST_F(FullDevice, NothingIsLeftUntoldAtTheEndOfTheRun) {
    EXPECT_TRUE(write_text(sink, "tape line\r"));
    EXPECT_EQ(sink.finish(), "/dev/full: the last 10 bytes could not be written: No space left on device");
    EXPECT_EQ(sink.finish(), "");
}

TEST(PortSink, PathsThatCannotBeUsedAreToldApartFromAFifoWithNoReader) {
    const std::string dir = temp_path("port_dir");
    std::filesystem::create_directories(dir);
    const std::string fifo = temp_path("no_reader.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        PortOpen expected;
        const char* reason;
    };
    const Case cases[] = {
        {temp_path("missing") + "/lpt1.prn", PortOpen::unusable, "No such file or directory"},
        {dir, PortOpen::unusable, "Is a directory"},
        {fifo, PortOpen::not_ready, "No such device or address"},
        {temp_path("fine.prn"), PortOpen::open, ""},
    };
    for (const Case& c : cases) {
        PortSink sink;
        std::string why;
        EXPECT_EQ(sink.install(c.path, why), c.expected) << c.path;
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_TRUE(sink.installed());
    }
    std::array<PortSink, 4> sinks;
    std::ostringstream err;
    EXPECT_FALSE(install_ports(sinks, {std::nullopt, fifo, temp_path("missing") + "/com1.prn", std::nullopt}, err));
    EXPECT_EQ(err.str(), "fincalc: LPT2 is not ready: cannot open " + fifo +
                             ": No such device or address\n"
                             "fincalc: COM1 cannot be used: cannot open " +
                             temp_path("missing") + "/com1.prn: No such file or directory\n");
}

TEST(PortSink, AFileRemovedOrRenamedIsOpenedAgainByItsPath) {
    const std::string path = temp_path("moved.prn");
    const std::string renamed = temp_path("moved.old");
    PortSink sink;
    installed(sink, path);
    ASSERT_TRUE(sink.ready());
    EXPECT_TRUE(write_text(sink, "first\f"));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    // The next print job or tape line asks whether the port is ready first.
    ASSERT_TRUE(sink.ready());
    EXPECT_TRUE(write_text(sink, "second\f"));
    EXPECT_EQ(read_file(path), "second\f");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_EQ(::rename(path.c_str(), renamed.c_str()), 0);
    EXPECT_TRUE(write_text(sink, "third\r"));  // collected while the file is away
    ASSERT_TRUE(sink.ready());
    EXPECT_TRUE(write_text(sink, "fourth\f"));
    EXPECT_EQ(read_file(renamed), "second\f");
    EXPECT_EQ(read_file(path), "third\rfourth\f");
}

// A regular file gets text: UTF-8 characters, one LF per line end, the
// form feed kept.
TEST(PortSink, ARegularFileGetsTextAPersonReads) {
    struct Case {
        const char* why;
        std::string printer;
        std::string text;
    };
    const Case cases[] = {
        {"a printed line: CR LF is one LF, blanks kept", "  Year    this year  \r\n", "  Year    this year  \n"},
        {"the tape: text CR, then the next line's CR LF", "\r\n 5.\r\r\n+3.\r", "\n 5.\n+3.\n"},
        {"a page ends with its form feed", "row\r\n\f", "row\n\f"},
        {"a lone CR ends its line, also before a form feed", "A\rB\r\f", "A\nB\n\f"},
        {"a lone LF is a line end", "A\nB\n", "A\nB\n"},
        {"code page 437 as UTF-8", "\xE3 \xF6 \xFB \xF1 \xC4\xDA\x9C", "\u03C0 \u00F7 \u221A \u00B1 \u2500\u250C\u00A3"},
        {"a NUL is a blank", std::string("A\0B", 3), "A B"},
    };
    for (const Case& c : cases) {
        const std::string path = temp_path("text.prn");
        PortSink sink;
        installed(sink, path, PortForm::automatic);
        EXPECT_TRUE(sink.text());
        EXPECT_TRUE(write_text(sink, c.printer)) << c.why;
        EXPECT_EQ(sink.finish(), "") << c.why;
        EXPECT_EQ(read_file(path), c.text) << c.why;
    }
}

// The pending CR of a tape line is kept across the writes before each key
// wait, and a forced form holds for any kind of path.
TEST(PortSink, TheFormFollowsThePathOrTheOption) {
    const std::string path = temp_path("tape.prn");
    PortSink sink;
    installed(sink, path, PortForm::automatic);
    EXPECT_TRUE(write_text(sink, "\r\n 5.\r"));
    EXPECT_TRUE(sink.flush());
    EXPECT_EQ(read_file(path), "\n 5.");
    EXPECT_TRUE(write_text(sink, "\r\n"));
    EXPECT_TRUE(sink.flush());
    EXPECT_EQ(read_file(path), "\n 5.\n");
    EXPECT_EQ(sink.finish(), "");

    const std::string raw = temp_path("raw.prn");
    PortSink raw_sink;
    installed(raw_sink, raw, PortForm::raw);
    EXPECT_FALSE(raw_sink.text());
    EXPECT_TRUE(write_text(raw_sink, "\xE3\r\n"));
    EXPECT_EQ(raw_sink.finish(), "");
    EXPECT_EQ(read_file(raw), "\xE3\r\n");

    // A FIFO gets the printer's bytes, unless text is asked for.
    FifoReader fifo;
    ASSERT_TRUE(fifo.open("form.fifo"));
    for (const PortForm form : {PortForm::automatic, PortForm::text}) {
        PortSink fifo_sink;
        installed(fifo_sink, fifo.path(), form);
        EXPECT_EQ(fifo_sink.text(), form == PortForm::text);
        EXPECT_TRUE(write_text(fifo_sink, "\xE3\r\n\f"));
        EXPECT_EQ(fifo_sink.finish(), "");
        char buf[16];
        const ssize_t n = ::read(fifo.fd(), buf, sizeof buf);
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), form == PortForm::text ? "\u03C0\n\f" : "\xE3\r\n\f");
    }
    fifo.close();
}

// A FIFO whose reader has stopped: the port waits for its time-out before
// the byte fails, except where time does not pass (the headless host),
// where the byte fails without a wait.
TEST(PortSink, AStalledFifoFailsAtOnceWhenWaitsEndAtOnce) {
    FifoReader fifo;
    ASSERT_TRUE(fifo.open("stalled.fifo"));
    if (!fifo.one_page()) GTEST_SKIP() << "the FIFO's size cannot be set";
    PortSink sink;
    installed(sink, fifo.path());
    sink.set_waits(false);
    int waits = 0;
    const auto count_wait = [](void* n) { ++*static_cast<int*>(n); };
    bool ok = true;
    for (int i = 0; ok && i < 100000; ++i) ok = sink.write(i % 80 == 79 ? '\f' : 'x', count_wait, &waits);
    EXPECT_FALSE(ok) << "the stalled FIFO took every byte";
    EXPECT_EQ(waits, 0);
    sink.finish();
    fifo.close();
}

}  // namespace
}  // namespace fincalc::host

namespace fincalc::test {
namespace {

// A port path that cannot be used stops fincalc before it starts, with the
// reason and status 1; a FIFO with no reader is a port that is not ready.
TEST(PortOptions, APathThatCannotBeUsedStopsFincalc) {
    const std::string missing = temp_path("no_such_dir") + "/lpt1.prn";
    const HeadlessRun run = run_headless("A", {"--lpt1", missing});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "fincalc: LPT1 cannot be used: cannot open " + missing + ": No such file or directory\n");
    EXPECT_EQ(run.out.find("@screen"), std::string::npos);

    const std::string fifo = temp_path("start.fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const HeadlessRun waiting = run_headless("A", {"--com2", fifo});
    EXPECT_EQ(waiting.status, 0);
    EXPECT_EQ(waiting.err, "fincalc: COM2 is not ready: cannot open " + fifo + ": No such device or address\n");
}

}  // namespace
}  // namespace fincalc::test
