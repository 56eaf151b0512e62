#pragma once
// Record and replay of the terminal's keys. A KeyTapHost stands between the
// virtual PC and the terminal host: it hands the program the keys of a replay
// script first, then the keyboard's, and writes every key the program reads
// to a recording in the key-script syntax.
#include <cstdint>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "platform/host.h"

namespace fincalc::host {

// The key-script text that reads back as exactly this key word: the
// character itself where it stands for the key, else a {NAME}, else {KEY:XXXX}.
std::string key_script_text(std::uint16_t key);

// Writes keys to a file: a new file for each run (created with mode 0600, or
// emptied), every key written through to the file as it comes, so a crash
// loses none.
class KeyRecorder {
public:
    KeyRecorder() = default;
    KeyRecorder(const KeyRecorder&) = delete;
    KeyRecorder& operator=(const KeyRecorder&) = delete;
    ~KeyRecorder();

    // Opens path, emptied; false with why ("PATH: reason") when it cannot.
    bool open(const std::string& path, std::string& why);
    bool is_open() const { return fd_ >= 0; }
    // Appends the key (and a line break after ESC, one line per screen visit).
    void record(std::uint16_t key);
    // Appends a WAIT step: the next key came when the program waited for it.
    void record_wait();
    // Empty, or what went wrong with the first write that failed.
    const std::string& error() const { return error_; }

private:
    void append(const std::string& text);

    int fd_ = -1;
    std::string path_;
    std::string error_;
};

// Replayed keys are offered as the headless host offers them: at once, but
// after a WAIT step only once the program waits. The recording writes a WAIT
// before a key that the program waited for after a job that polled the
// keyboard while it worked (a print job): played headless, such a key would
// otherwise reach the job instead (and cancel it).
class KeyTapHost final : public Host {
public:
    // steps: the replay script (its DUMP steps are skipped); recorder may be null.
    KeyTapHost(Host& inner, const std::vector<ScriptStep>& steps, KeyRecorder* recorder);

    // The keys of the replay script that the program never read, given the
    // keys it was handed but did not read (the newest ones): replayed keys
    // come before any typed key.
    std::size_t replay_keys_unread(std::size_t unread_handed) const;

    std::uint16_t next_key() override;
    bool key_waiting() override;
    void idle() override;
    std::uint32_t tick_count() override {
        working();
        return inner_.tick_count();
    }
    bool port_installed(PortId port) const override { return inner_.port_installed(port); }
    bool port_ready(PortId port) override {
        working();
        return inner_.port_ready(port);
    }
    bool port_write(PortId port, std::uint8_t byte) override {
        working();
        return inner_.port_write(port, byte);
    }
    bool port_left_mid_line(PortId port) const override { return inner_.port_left_mid_line(port); }
    TableCopy* table_copy() override { return inner_.table_copy(); }
    void print_text(std::string_view text) override { inner_.print_text(text); }
    void refresh(const VirtualPC& pc) override { inner_.refresh(pc); }
    void terminate() override { inner_.terminate(); }

private:
    bool replaying() const { return next_ < replay_.size(); }
    void skip_waits();
    // The program works on (a port, the clock) after a poll found no key.
    void working() {
        if (missed_poll_) busy_poll_ = true;
    }

    Host& inner_;
    std::vector<ScriptStep> replay_;
    std::size_t next_ = 0;
    std::size_t typed_keys_ = 0;  // handed over from the keyboard
    KeyRecorder* recorder_;
    // Since the last key: a poll found none; the program went on working
    // after one; the program waited (idle); the last poll found a key.
    bool missed_poll_ = false, busy_poll_ = false, waiting_ = false, offered_ = false;
};

}  // namespace fincalc::host
