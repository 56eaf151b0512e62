#include "host/state_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/program.h"
#include "host/file_io.h"
#include "host/shown_text.h"

namespace fincalc::host {

namespace {

constexpr std::string_view kMagic = "fincalc-state ";
constexpr std::string_view kEnd = "end";

class TextSink final : public SavedItemSink {
public:
    explicit TextSink(std::string& text) : text_(text) {}
    void item(std::string_view name, std::string_view value) override {
        text_.append(name);
        if (!value.empty()) text_.append(" ").append(value);
        text_ += '\n';
    }

private:
    std::string& text_;
};

bool good_name(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// The version of a first line's number: 1 to this program's, or 0.
int known_version(std::string_view text) {
    if (text.empty() || text.size() > 4 || text[0] == '0') return 0;
    int version = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        version = version * 10 + (c - '0');
    }
    return version <= saved_work_version ? version : 0;
}

// What a path names, in a message.
std::string named(const std::string& path, const std::string& target) {
    std::string text = shown(path);
    if (target != path) text += " (a link to " + shown(target) + ")";
    return text;
}

const char* kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link that leads round in a loop";
    return "not a regular file";
}

// Makes the missing directories of dir, each with mode 0700.
bool make_directories(const std::string& dir, std::string& why) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) == 0) return true;
    if (errno != ENOENT) {
        why = shown(dir) + ": " + std::strerror(errno);
        return false;
    }
    const std::string parent = directory_of(dir);
    if (parent != dir && !make_directories(parent, why)) return false;
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        why = "cannot make the directory " + shown(dir) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Opens the regular file at target and takes its lock (exclusive). A save
// replaces the file by a new one, so a lock taken on a file that was
// meanwhile replaced guards nothing: it is taken again on the file there now.
// -1 when it cannot; errno ENOENT (and why empty) when there is no file and
// create is false.
int lock_file(const std::string& target, bool create, std::string& why) {
    for (int tries = 0; tries < 1000; ++tries) {
        // O_NONBLOCK: a FIFO put in the file's place does not stop the run.
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
        if (fd < 0) {
            const int error = errno;
            if (error != ENOENT || create) why = shown(target) + ": " + std::strerror(error);
            errno = error;
            return -1;
        }
        struct stat held {};
        if (::fstat(fd, &held) != 0) {
            why = shown(target) + ": " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        if (!S_ISREG(held.st_mode)) {
            why = shown(target) + " is " + kind_of(held.st_mode);
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            why = shown(target) + ": cannot take its lock: " + std::strerror(errno);
            ::close(fd);
            return -1;
        }
        struct stat named_now {};
        const bool named_there = ::stat(target.c_str(), &named_now) == 0;
        const int error = errno;
        if (named_there && named_now.st_dev == held.st_dev && named_now.st_ino == held.st_ino) return fd;
        ::close(fd);
        if (!named_there && error == ENOENT && !create) {
            errno = ENOENT;  // set aside meanwhile: nothing there now
            return -1;
        }
    }
    why = shown(target) + ": it is replaced again and again; its lock could not be taken";
    errno = EAGAIN;
    return -1;
}

// A save that cannot complete (a full disk at the first save) leaves no
// empty file: the one its lock is on, made for the lock or left empty by a
// save stopped before it wrote, goes when it is still empty and still the
// file at target. An empty file holds no run's work, and while the lock is
// held no other save is writing it.
void remove_if_empty(int locked_fd, const std::string& target) {
    struct stat held {}, named {};
    if (::fstat(locked_fd, &held) != 0 || held.st_size != 0) return;
    if (::stat(target.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) return;
    ::unlink(target.c_str());
}

std::string item_list(const SavedItemNames& names) {
    std::string text;
    for (std::size_t i = 0; i < names.count; ++i) {
        if (i != 0) text += i + 1 == names.count ? " and " : ", ";
        text.append(names.names[i]);
    }
    return text;
}

}  // namespace

std::string state_file_text(const SavedWork& work) {
    std::string text(kMagic);
    text += std::to_string(saved_work_version) + "\n";
    text += "# fincalc's saved work, one item a line. Numbers are their five bytes in hex;\n"
            "# K marks a known line or a used memory, U an empty one.\n";
    TextSink sink(text);
    write_saved_items(work, sink);
    text.append(kEnd) += '\n';
    return text;
}

bool parse_state_file(std::string_view text, SavedWork& work, std::string& why) {
    std::vector<SavedItem> items;
    std::vector<std::size_t> line_numbers;
    bool ended = false;
    int version = 0;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        if (newline == std::string_view::npos) {
            why = "the last line is cut short";
            return false;
        }
        const std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline + 1);
        ++number;
        if (number == 1) {
            if (line.substr(0, kMagic.size()) != kMagic) {
                why = "it is not a fincalc state file";
                return false;
            }
            version = known_version(line.substr(kMagic.size()));
            if (version == 0) {
                why = "it has version " + shown(line.substr(kMagic.size())) + ", not " +
                      std::to_string(saved_work_version);
                return false;
            }
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        if (ended) {
            why = "line " + std::to_string(number) + " comes after the end";
            return false;
        }
        if (line == kEnd) {
            ended = true;
            continue;
        }
        const auto blank = line.find(' ');
        const std::string_view name = line.substr(0, blank);
        if (!good_name(name)) {
            why = "line " + std::to_string(number) + " has no item name";
            return false;
        }
        items.push_back({name, blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1)});
        line_numbers.push_back(number);
    }
    if (number == 0) {
        why = "it is empty";
        return false;
    }
    if (!ended) {
        why = "it ends before its end line (cut short?)";
        return false;
    }
    SavedWork staged = work;
    const SavedItemsCheck check = read_saved_items(items, staged);
    if (!check.ok()) {
        why = "line " + std::to_string(line_numbers[check.item]) + " (" + std::string(items[check.item].name) +
              "): " + check.reason;
        return false;
    }
    // A file that lacks an item of its version lost it: the run must not
    // start that item empty and then save the empty one over the user's work.
    if (const char* missing = missing_saved_item(items, version)) {
        why = std::string("it lacks the item ") + missing;
        return false;
    }
    work = staged;
    return true;
}

bool default_state_path(std::string& path, std::string& why) {
    std::string base;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
        base = state;
    } else {
        std::string home;
        if (const char* h = std::getenv("HOME"); h != nullptr && h[0] == '/') {
            home = h;
        } else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr &&
                                                                 user->pw_dir[0] == '/') {
            home = user->pw_dir;
        }
        if (home.empty()) {
            why = "neither XDG_STATE_HOME nor the home directory is known; name a file with --state FILE, "
                  "or run with --no-state";
            return false;
        }
        base = home + (home.back() == '/' ? "" : "/") + ".local/state";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    path = base + "/fincalc/state";
    return true;
}

bool check_state_path(const std::string& path, bool make, std::string& why) {
    const std::string target = final_target(path);
    auto refuse = [&](const std::string& reason) {
        why = "cannot keep the work in " + named(path, target) + ": " + reason;
        return false;
    };
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return refuse(std::string("it is ") + kind_of(st.st_mode));
    } else if (errno != ENOENT) {
        return refuse(std::strerror(errno));
    }
    const std::string dir = directory_of(target);
    std::string reason;
    if (make && !make_directories(dir, reason)) return refuse(reason);
    if (!can_make_file_in(dir, reason)) return refuse(reason);
    return true;
}

StateKeeper::StateKeeper(std::string path) : path_(std::move(path)), read_(std::make_unique<SavedWork>()) {}

StateKeeper::~StateKeeper() = default;

StateLoad StateKeeper::load(SavedWork& work, std::ostream& err) {
    *read_ = work;
    set_aside_as_.clear();
    const std::string target = final_target(path_);
    std::string why;
    const int fd = lock_file(target, false, why);
    if (fd < 0) {
        if (why.empty()) return StateLoad::fresh;  // nothing there yet (or a link to nothing yet)
        err << "fincalc: cannot read the saved work: " << why << "; fincalc leaves it as it is and stops\n";
        return StateLoad::unusable;
    }
    std::string text;
    bool good = false;
    if (read_whole_descriptor(fd, target, text, why, std::size_t{1} << 20) == ReadResult::ok) {
        if (text.empty()) {
            // Made by a save that was stopped before it wrote: nothing saved yet.
            ::close(fd);
            return StateLoad::fresh;
        }
        good = parse_state_file(text, work, why);
        if (!good) why = shown(path_) + ": " + why;
    }
    if (good) {
        *read_ = work;
        ::close(fd);
        return StateLoad::loaded;
    }
    // Never run on half-read work, and never overwrite what could not be
    // read: the file is set aside (under its lock, so that it is this one
    // and not one another run saved meanwhile) and kept.
    std::string aside_why;
    const bool aside = set_aside(target, set_aside_as_, aside_why);
    ::close(fd);
    if (!aside) {
        err << "fincalc: cannot use the saved work (" << why << "), nor set it aside (" << aside_why
            << "); fincalc leaves it as it is and stops\n";
        return StateLoad::unusable;
    }
    err << "fincalc: cannot use the saved work (" << why << "); it is set aside as " << shown(set_aside_as_)
        << " and fincalc starts afresh\n";
    return StateLoad::set_aside;
}

bool StateKeeper::save(const SavedWork& work, std::ostream& err, void (*between_write_and_rename)(void*),
                       void* context) {
    const std::string target = final_target(path_);
    auto cannot = [&](const std::string& why) {
        err << "fincalc: cannot save the work in " << shown(path_) << ": " << why << "\n";
        return false;
    };
    std::string why;
    // The lock is held to the end of the save: no other run reads the file
    // between this read and this write, nor writes in between. A file that
    // has become unusable is set aside under its lock, which then guards
    // nothing: the lock is taken again on the file made in its place (or
    // on one another run saved there meanwhile), whose work is kept.
    auto merged = std::make_unique<SavedWork>();
    int fd = -1;
    for (int set_aside_files = 0;; ++set_aside_files) {
        fd = lock_file(target, true, why);
        if (fd < 0) return cannot(why);
        *merged = *read_;
        std::string text;
        if (read_whole_descriptor(fd, target, text, why, std::size_t{1} << 20) != ReadResult::ok) {
            ::close(fd);
            return cannot(why);
        }
        if (text.empty() || parse_state_file(text, *merged, why)) break;
        // Another program left something this run cannot merge with: keep it.
        std::string aside;
        std::string aside_why;
        const bool kept = set_aside_files < 10 && set_aside(target, aside, aside_why);
        ::close(fd);
        if (!kept) {
            if (set_aside_files >= 10) aside_why = "it is made unusable again and again";
            return cannot("it has become unusable (" + why + ") and cannot be set aside (" + aside_why + ")");
        }
        err << "fincalc: the saved work in " << shown(path_) << " had become unusable (" << why
            << "); it is set aside as " << shown(aside) << " and this run's work is saved whole\n";
    }
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{fd};
    // Under the lock no other save is under way: a temporary file there is
    // one that a killed save left behind.
    remove_left_temporaries(target);
    SavedItemNames replaced;
    merge_saved_work(*read_, work, *merged, replaced);
    if (!replace_file(target, state_file_text(*merged), why, between_write_and_rename, context)) {
        remove_if_empty(fd, target);
        return cannot(why);
    }
    *read_ = *merged;
    if (replaced.count != 0)
        err << "fincalc: another run saved changes in " << shown(path_) << " since this run read it; this run's "
            << item_list(replaced) << (replaced.count == 1 ? " replaces" : " replace") << " that run's\n";
    return true;
}

StateLoad load_state_file(const std::string& path, SavedWork& work, std::ostream& err) {
    return StateKeeper(path).load(work, err);
}

bool save_state_file(const std::string& path, const SavedWork& work, std::string& why,
                     void (*between_write_and_rename)(void*), void* context) {
    return replace_file(path, state_file_text(work), why, between_write_and_rename, context);
}

StateLoad load_state_into(StateKeeper& keeper, Program& program, std::ostream& err) {
    // What a file not there yet stands for: new work, whose mode is classic
    // whatever this run chose, so that a choice of precise is this run's change.
    SavedWork work = program.saved_work();
    work.number_mode = NumberMode::classic;
    const StateLoad load = keeper.load(work, err);
    if (load == StateLoad::loaded) {
        program.restore_saved_work(work);
        // Value by value, whichever runs saved them: never a value of this
        // run's own mode, and every one of the other mode.
        const NumberMode mode = program.number_mode();
        const SavedItemNames other = items_from_the_other_mode(work, mode);
        if (other.count != 0)
            err << "fincalc: in " << shown(keeper.path()) << ", the " << item_list(other)
                << (other.count == 1 ? " holds" : " hold") << " values saved from the "
                << (mode == NumberMode::precise ? "classic" : "precise") << " number mode; they stand as they were "
                << "saved until they are recomputed in this run's " << (mode == NumberMode::precise ? "precise" : "classic")
                << " mode\n";
    }
    return load;
}

bool save_state_from(StateKeeper& keeper, const Program& program, std::ostream& err) {
    return keeper.save(program.saved_work(), err);
}

}  // namespace fincalc::host
