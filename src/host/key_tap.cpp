#include "host/key_tap.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/keys.h"
#include "host/shown_text.h"

namespace fincalc::host {

namespace {

// Whether text is read back by the key script as exactly this one key.
bool reads_as(const std::string& text, std::uint16_t key) {
    const ParsedScript parsed = parse_key_script(text);
    return parsed.error.empty() && parsed.steps.size() == 1 && parsed.steps[0].is_key() && parsed.steps[0].key == key;
}

}  // namespace

std::string key_script_text(std::uint16_t key) {
    const auto character = static_cast<unsigned char>(key & 0xFF);
    if (character > 0x20 && character < 0x7F && character != '{') {
        const std::string text(1, static_cast<char>(character));
        if (reads_as(text, key)) return text;
    }
    if (key == 0x3920) return " ";
    static constexpr const char* kNames[] = {"ESC",  "ENTER", "BS",   "DELCHAR", "TAB",  "DEL",  "UP",    "DOWN",
                                             "LEFT", "RIGHT", "HOME", "END",     "PGUP", "PGDN", "LBRACE"};
    for (const char* name : kNames) {
        const std::string text = std::string("{") + name + "}";
        if (reads_as(text, key)) return text;
    }
    const std::uint8_t scan = static_cast<std::uint8_t>(key >> 8);
    if (character == 0 && scan >= 0x3B && scan <= 0x44) return "{F" + std::to_string(scan - 0x3A) + "}";
    if (character == 0 && scan >= 0x54 && scan <= 0x5D) return "{S-F" + std::to_string(scan - 0x53) + "}";
    if (character >= 1 && character <= 26) {
        const std::string text = std::string("{C-") + static_cast<char>('A' + character - 1) + "}";
        if (reads_as(text, key)) return text;
    }
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text = "{KEY:";
    for (int shift = 12; shift >= 0; shift -= 4) text += kHex[(key >> shift) & 0xF];
    return text + "}";
}

KeyRecorder::~KeyRecorder() {
    if (fd_ >= 0) ::close(fd_);
}

bool KeyRecorder::open(const std::string& path, std::string& why) {
    // A recording is the key script of one run, so it starts a new file; a
    // replay of the same file has been read whole before this. O_NOFOLLOW: a
    // link put in the recording's place is not followed. O_NONBLOCK: a FIFO
    // that no program reads would otherwise hold fincalc before its screen
    // comes up; and a reader that stops reading costs keys of the recording
    // (said at the end), never the calculator's answer.
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        const int error = errno;
        struct stat st {};
        if (error == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            why = shown(path) + " is a symbolic link; the keys are recorded only into a file named itself, "
                                "never through a link, which could lead anywhere";
        else if (error == ENXIO)
            why = shown(path) + " is a FIFO that no program reads; start its reader first";
        else
            why = shown(path) + ": " + std::strerror(error);
        return false;
    }
    path_ = path;
    return true;
}

void KeyRecorder::record(std::uint16_t key) {
    std::string text = key_script_text(key);
    if (key == 0x011B) text += '\n';
    append(text);
}

void KeyRecorder::record_wait() { append("{WAIT}"); }

void KeyRecorder::append(const std::string& text) {
    if (fd_ < 0 || !error_.empty()) return;
    // One write per key, straight to the file: nothing typed waits in a buffer.
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = shown(path_) + ": " + std::strerror(n < 0 ? errno : EIO);
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

KeyTapHost::KeyTapHost(Host& inner, const std::vector<ScriptStep>& steps, KeyRecorder* recorder)
    : inner_(inner), recorder_(recorder) {
    for (const ScriptStep& step : steps)
        if (!step.dump) replay_.push_back(step);
}

std::size_t KeyTapHost::replay_keys_unread(std::size_t unread_handed) const {
    std::size_t n = unread_handed > typed_keys_ ? unread_handed - typed_keys_ : 0;
    for (std::size_t i = next_; i < replay_.size(); ++i)
        if (replay_[i].is_key()) ++n;
    return n;
}

void KeyTapHost::skip_waits() {
    while (replaying() && replay_[next_].wait) ++next_;
}

std::uint16_t KeyTapHost::next_key() {
    skip_waits();  // a read that blocks is a wait
    const bool waited = waiting_ || !offered_;
    const bool replayed = replaying();
    const std::uint16_t key = replayed ? replay_[next_++].key : inner_.next_key();
    if (!replayed) ++typed_keys_;
    if (recorder_ != nullptr) {
        if (waited && busy_poll_) recorder_->record_wait();
        recorder_->record(key);
    }
    missed_poll_ = busy_poll_ = waiting_ = offered_ = false;
    return key;
}

bool KeyTapHost::key_waiting() {
    const bool waiting = replaying() ? replay_[next_].is_key() : inner_.key_waiting();
    (waiting ? offered_ : missed_poll_) = true;
    return waiting;
}

void KeyTapHost::idle() {
    waiting_ = true;
    if (replaying()) {
        skip_waits();
        return;
    }
    inner_.idle();
}

}  // namespace fincalc::host
