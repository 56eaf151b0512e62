#include "support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fincalc::test {

namespace {

class ScratchDir {
public:
    ScratchDir() : owner_(::getpid()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "fincalc-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror(pattern.c_str());
            std::abort();
        }
        path_ = pattern;
        const char* keep = std::getenv("FINCALC_KEEP_TEST_FILES");
        keep_ = keep != nullptr && *keep != '\0';
        if (keep_) std::fprintf(stderr, "FINCALC_KEEP_TEST_FILES: this test's files stay in %s\n", path_.c_str());
    }
    // Only the process that made the directory removes it: a child forked by
    // a test that exits normally leaves it to its parent.
    ~ScratchDir() {
        if (keep_ || ::getpid() != owner_) return;
        namespace fs = std::filesystem;
        std::error_code ec;
        // Directories a test made read-only are opened up first, so that
        // their contents can go too.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }

private:
    pid_t owner_;
    bool keep_ = false;
    std::string path_;
};

}  // namespace

const std::string& scratch_dir() {
    static const ScratchDir dir;
    return dir.path();
}

}  // namespace fincalc::test
