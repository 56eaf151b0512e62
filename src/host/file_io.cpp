#include "host/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fincalc::host {

namespace {

std::string failure(const std::string& path, int error) { return path + ": " + std::strerror(error); }

bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a path finally names: symbolic links resolved, so that the
// rename replaces the file and keeps the links. A path that does not exist
// yet is its own target.
std::string target_of(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return path;
    return resolved;
}

}  // namespace

ReadResult read_whole_file(const std::string& path, std::string& text, std::string& why, std::size_t limit) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        why = failure(path, error);
        return error == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = failure(path, errno);
            ::close(fd);
            return ReadResult::failed;
        }
        if (n == 0) break;
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            why = path + ": longer than " + std::to_string(limit) + " bytes";
            ::close(fd);
            return ReadResult::failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ReadResult::ok;
}

bool replace_file(const std::string& path, const std::string& text, std::string& why,
                  void (*between_write_and_rename)(void*), void* context) {
    const std::string target = target_of(path);
    const auto slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string pattern = target + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the file exclusively (O_EXCL) with mode 0600.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot make a new file in " + dir + ": " + std::strerror(errno);
        return false;
    }
    const std::string temporary(name.data());
    auto give_up = [&](const char* doing, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        why = std::string(doing) + temporary + ": " + std::strerror(error);
        return false;
    };
    if (!write_all(fd, text) || ::fsync(fd) != 0) return give_up("cannot write ", errno);
    if (between_write_and_rename != nullptr) between_write_and_rename(context);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return give_up("cannot rename ", errno);
    ::close(fd);
    // The rename itself reaches the disk with the directory.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

}  // namespace fincalc::host
