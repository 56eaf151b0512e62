// The port sink: bytes collected and written in blocks, the printer's
// time-out contract kept, paths that cannot be used told apart from a FIFO
// with no reader, and a port file removed or renamed opened again by its path.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "host/port_sink.h"
#include "support/headless.h"

namespace fincalc::host {
namespace {

using test::read_file;
using test::temp_path;

bool write_text(PortSink& sink, const std::string& text) {
    bool ok = true;
    for (const char c : text) ok = sink.write(static_cast<std::uint8_t>(c)) && ok;
    return ok;
}

PortSink& installed(PortSink& sink, const std::string& path) {
    std::string why;
    EXPECT_EQ(sink.install(path, why), PortOpen::open) << why;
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
