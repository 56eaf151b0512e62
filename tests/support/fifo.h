#pragma once
// A FIFO in the test's scratch directory with the test holding its reading
// end, opened without waiting for a writer; the end is closed with the
// object unless the test closes it first (a reader that goes away).
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/headless.h"

namespace fincalc::test {

class FifoReader {
public:
    FifoReader() = default;
    ~FifoReader() { close(); }
    FifoReader(const FifoReader&) = delete;
    FifoReader& operator=(const FifoReader&) = delete;

    // Makes the FIFO temp_path(name) and opens its reading end.
    ::testing::AssertionResult open(const std::string& name) {
        path_ = temp_path(name);
        if (::mkfifo(path_.c_str(), 0600) != 0) return ::testing::AssertionFailure() << "mkfifo " << path_;
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd_ < 0) return ::testing::AssertionFailure() << "cannot open " << path_ << " to read";
        return ::testing::AssertionSuccess();
    }
    // Room for one page of bytes in the pipe, so that a job cannot hide in
    // its buffer; false where the size cannot be set (the test is skipped).
    bool one_page() { return ::fcntl(fd_, F_SETPIPE_SZ, 4096) >= 0; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace fincalc::test
