#include "host/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "app/program.h"
#include "host/file_io.h"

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
            if (line.substr(kMagic.size()) != std::to_string(saved_work_version)) {
                why = "it has version " + std::string(line.substr(kMagic.size())) + ", not " +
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
    const SavedItemsCheck check = read_saved_items(items, work);
    if (!check.ok()) {
        why = "line " + std::to_string(line_numbers[check.item]) + " (" + std::string(items[check.item].name) +
              "): " + check.reason;
        return false;
    }
    return true;
}

StateLoad load_state_file(const std::string& path, SavedWork& work, std::ostream& err) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) return StateLoad::fresh;  // nothing there yet (or a link to nothing yet)
    } else if (!S_ISREG(st.st_mode)) {
        err << "fincalc: " << path << " is not a regular file; the work of this run is not saved there\n";
        return StateLoad::unusable;
    }
    std::string why;
    std::string text;
    bool good = false;
    if (read_whole_file(path, text, why, std::size_t{1} << 20) == ReadResult::ok) {
        good = parse_state_file(text, work, why);
        if (!good) why = path + ": " + why;
    }
    if (good) return StateLoad::loaded;
    // Never run on half-read work, and never overwrite what could not be read.
    const std::string aside = path + ".bad";
    if (std::rename(path.c_str(), aside.c_str()) != 0) {
        err << "fincalc: cannot use the saved work (" << why << "), nor set it aside as " << aside << " ("
            << std::strerror(errno) << "); fincalc starts afresh and does not save this run's work there\n";
        return StateLoad::unusable;
    }
    err << "fincalc: cannot use the saved work (" << why << "); it is set aside as " << aside
        << " and fincalc starts afresh\n";
    return StateLoad::set_aside;
}

bool save_state_file(const std::string& path, const SavedWork& work, std::string& why,
                     void (*between_write_and_rename)(void*), void* context) {
    return replace_file(path, state_file_text(work), why, between_write_and_rename, context);
}

bool load_state_into(const std::string& path, Program& program, std::ostream& err) {
    SavedWork work = program.saved_work();
    const StateLoad load = load_state_file(path, work, err);
    if (load == StateLoad::loaded) {
        program.restore_saved_work(work);
        if (work.number_mode != program.number_mode())
            err << "fincalc: the work in " << path << " was computed with the "
                << (work.number_mode == NumberMode::precise ? "precise" : "classic")
                << " functions; its values stand as they were saved until they are recomputed\n";
    }
    return load != StateLoad::unusable;
}

bool save_state_from(const std::string& path, const Program& program, std::ostream& err) {
    std::string why;
    if (save_state_file(path, program.saved_work(), why)) return true;
    err << "fincalc: cannot save the work in " << path << ": " << why << "\n";
    return false;
}

}  // namespace fincalc::host
