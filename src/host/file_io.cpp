/*
 * Reads whole files into memory and puts new contents in place through a temporary file and a
 * rename. A failure that is reported comes back as a return value plus a why text, made from the
 * shown path and the errno of the failing call. replace_file resolves links first, so its
 * temporary file lies beside the real target and the rename stays within one directory.
 * remove_left_temporaries later recognises such files purely by the shape of their names. Nothing
 * is remembered between calls.
 */
#include "host/file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "host/shown_text.h"

namespace fincalc::host {

namespace {

// replace_file builds its names from these two constants and remove_left_temporaries matches
// against them, so both must keep using the same values. A leftover of a.dat looks like
// a.dat.tmp-Ab3xZ9.
constexpr std::string_view kTemporary = ".tmp-";
constexpr std::size_t kTemporaryTail = 6;  // the XXXXXX of mkostemp

std::string failure(const std::string& path, int error) { return shown(path) + ": " + std::strerror(error); }

// A write may take only part of the text, so the loop goes on from done. On false, errno holds the
// reason; a write of zero bytes sets none, hence EIO. Empty text succeeds without a write.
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

std::string base_name(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// "a/b" gives "a", and "/x" gives "/" rather than an empty string. Callers that append "/" and a
// name test for "/" first, to avoid a doubled slash.
std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string final_target(const std::string& path) {
    std::string current = path;
    // As many links as the system itself follows; a loop ends there, and the
    // file's own open then says so.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist also ends the walk, which is how the missing target of a
        // dangling link becomes the answer.
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        // readlink cuts a long target silently, so a full buffer may hold only part of it; the
        // link itself is then returned.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link) return current;
        const std::string to(link, static_cast<std::size_t>(n));
        if (to[0] == '/') {
            current = to;
        } else {
            const std::string dir = directory_of(current);
            // A relative target counts from the link's own directory: a link /a/b to c/d gives
            // /a/c/d.
            current = (dir == "/" ? "" : dir) + "/" + to;
        }
    }
    return current;
}

ReadResult read_whole_descriptor(int fd, const std::string& path, std::string& text, std::string& why,
                                 std::size_t limit) {
    text.clear();
    // A pipe cannot seek and says ESPIPE; it is read from where it stands.
    if (::lseek(fd, 0, SEEK_SET) < 0 && errno != ESPIPE) {
        why = failure(path, errno);
        return ReadResult::failed;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = failure(path, errno);
            return ReadResult::failed;
        }
        if (n == 0) break;
        // Checked before appending, so text never grows past limit; a file of exactly limit bytes
        // still passes. After a failure here text holds the part read so far.
        if (text.size() + static_cast<std::size_t>(n) > limit) {
            why = shown(path) + ": longer than " + std::to_string(limit) + " bytes";
            return ReadResult::failed;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return ReadResult::ok;
}

ReadResult read_whole_file(const std::string& path, std::string& text, std::string& why, std::size_t limit) {
    text.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Kept in a local because building the message may change errno, and the ENOENT test below
        // decides between missing and failed.
        const int error = errno;
        why = failure(path, error);
        return error == ENOENT ? ReadResult::missing : ReadResult::failed;
    }
    const ReadResult result = read_whole_descriptor(fd, path, text, why, limit);
    ::close(fd);
    return result;
}

bool can_make_file_in(const std::string& dir, std::string& why) {
    int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);  // it never had a name: nothing is left
        return true;
    }
    // Only these errors suggest that unnamed files are not supported here. Another one, such as a
    // refused permission, goes straight to the message; if mkostemp fails too, its errno is the
    // one reported.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        // A file system without unnamed files: make a named one and remove it.
        std::string pattern = (dir == "/" ? "" : dir) + "/.fincalc-check-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.data());
            return true;
        }
    }
    why = "cannot make a file in " + failure(dir, errno);
    return false;
}

bool replace_file(const std::string& path, const std::string& text, std::string& why,
                  void (*between_write_and_rename)(void*), void* context) {
    const std::string target = final_target(path);
    const std::string dir = directory_of(target);
    std::string pattern = target + std::string(kTemporary) + std::string(kTemporaryTail, 'X');
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp creates the file exclusively (O_EXCL) with mode 0600.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        why = "cannot make a new file in " + failure(dir, errno);
        return false;
    }
    // mkostemp has replaced the X characters in name, so this is the real name to rename or
    // unlink.
    const std::string temporary(name.data());
    // The error is passed in as a value, since close and unlink may overwrite errno before the
    // message is made.
    auto give_up = [&](const char* doing, int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        why = std::string(doing) + failure(temporary, error);
        return false;
    };
    // The text must be on the disk before the rename; otherwise a crash could leave the target's
    // name on a file with incomplete contents.
    if (!write_all(fd, text) || ::fsync(fd) != 0) return give_up("cannot write ", errno);
    if (between_write_and_rename != nullptr) between_write_and_rename(context);
    if (::rename(temporary.c_str(), target.c_str()) != 0) return give_up("cannot rename ", errno);
    ::close(fd);
    // The rename itself reaches the disk with the directory.
    const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new text is already in place by now, so a directory that cannot be opened or flushed
    // does not turn the result into false.
    if (dir_fd >= 0) {
        ::fsync(dir_fd);
        ::close(dir_fd);
    }
    return true;
}

void remove_left_temporaries(const std::string& target) {
    const std::string dir = directory_of(target);
    const std::string prefix = base_name(target) + std::string(kTemporary);
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    // Names are gathered first and removed after closedir, so the directory does not change while
    // it is being read.
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(d)) {
        const std::string_view name = entry->d_name;
        // For a.dat the prefix a.dat.tmp- has 10 characters, so only names of exactly 16 go on to
        // the check of the tail.
        if (name.size() != prefix.size() + kTemporaryTail || name.substr(0, prefix.size()) != prefix) continue;
        bool tail_ok = true;
        for (char c : name.substr(prefix.size()))
            tail_ok = tail_ok && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
        if (tail_ok) left.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : left) {
        const std::string file = (dir == "/" ? "" : dir) + "/" + name;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link or a directory with a matching name
        // stays.
        if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(file.c_str());
    }
}

bool set_aside(const std::string& path, std::string& aside, std::string& why) {
    for (int n = 0; n < 1000; ++n) {
        std::string name = path + ".bad";
        if (n != 0) name += '.' + std::to_string(n);
        // With RENAME_NOREPLACE the kernel tests for the name and renames in one step; EEXIST
        // moves on to the next number.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
            aside = name;
            return true;
        }
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) {
            why = failure(path, errno);
            return false;
        }
        // A file system that cannot rename without replacing: a second name
        // is made exclusively, then the first removed.
        if (::link(path.c_str(), name.c_str()) == 0) {
            ::unlink(path.c_str());
            aside = name;
            return true;
        }
        if (errno == EEXIST) continue;
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0) continue;
        if (::rename(path.c_str(), name.c_str()) == 0) {
            aside = name;
            return true;
        }
        why = failure(path, errno);
        return false;
    }
    // Reached only when .bad and .bad.1 to .bad.999 were all taken; the file is still at path.
    why = shown(path) + ": a thousand files set aside already";
    return false;
}

}  // namespace fincalc::host
