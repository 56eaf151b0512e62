#pragma once
// A small Host for unit tests: keys come from a queue the test fills, time
// advances one tick per read, port bytes and DOS text are recorded.
//
// When the program waits for a key and the queue is empty, the host types
// ESC (and sets ran_out) at the next idle or blocking read, so a test that
// runs out of keys ends instead of hanging.
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace fincalc::test {

class FakeHost : public Host {
public:
    static constexpr std::uint16_t esc_key = 0x011B;

    // Queues key words.
    void type(std::uint16_t key) { keys.push_back(key); }
    void type(std::initializer_list<std::uint16_t> list) {
        for (std::uint16_t k : list) keys.push_back(k);
    }
    // Queues each character as a key word with scan code 0.
    void type_text(std::string_view text) {
        for (char c : text) keys.push_back(static_cast<std::uint8_t>(c));
    }
    std::size_t keys_left() const { return keys.size(); }

    std::uint16_t next_key() override {
        ++key_reads;
        if (keys.empty()) {
            ran_out = true;
            return esc_key;
        }
        const std::uint16_t k = keys.front();
        keys.pop_front();
        return k;
    }
    bool key_waiting() override {
        ++waiting_polls;
        return !keys.empty();
    }
    void idle() override {
        ++idle_calls;
        if (keys.empty()) {
            ran_out = true;
            keys.push_back(esc_key);
        }
    }

    std::uint32_t tick_count() override { return ++ticks; }

    bool port_installed(PortId p) const override { return installed[index(p)]; }
    bool port_ready(PortId p) override { return installed[index(p)] && ready[index(p)]; }
    bool port_write(PortId p, std::uint8_t byte) override {
        if (!installed[index(p)] || !ready[index(p)]) return false;
        written[index(p)].push_back(static_cast<char>(byte));
        return true;
    }

    void print_text(std::string_view text) override { printed.append(text); }
    void refresh(const VirtualPC&) override { ++refreshes; }
    void terminate() override { terminated = true; }

    static std::size_t index(PortId p) { return static_cast<std::size_t>(p); }

    std::deque<std::uint16_t> keys;
    bool ran_out = false;
    int key_reads = 0, waiting_polls = 0, idle_calls = 0, refreshes = 0;
    std::uint32_t ticks = 0;
    std::array<bool, 4> installed{};            // by PortId; set before making the VirtualPC
    std::array<bool, 4> ready{true, true, true, true};
    std::array<std::string, 4> written;         // bytes each port received
    std::string printed;                        // DOS print-string output
    bool terminated = false;
};

}  // namespace fincalc::test
