#include "app_harness.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "host/key_script.h"
#include "host/screen_text.h"
#include "platform/virtual_pc.h"

namespace fincalc::fuzz {

namespace {

// The attributes the screens use, and what the monochrome mapping makes of
// the mapped ones.
constexpr std::array<std::uint8_t, 8> kDrawnAttributes{0x07, 0x0B, 0x0F, 0x1F, 0x4F, 0x6F, 0x7C, 0x70};

constexpr std::uint16_t kEsc = 0x011B;

// A character of code page 437 that shows as itself: the screens draw text,
// box lines and symbols, and the text fields echo what was typed, but no
// control character (00h-1Fh, 7Fh) is ever put on the screen.
bool drawn_character(std::uint8_t c) { return c >= 0x20 && c != 0x7F; }

bool drawn_attribute(std::uint8_t a) {
    for (std::uint8_t d : kDrawnAttributes) {
        if (d == a) return true;
    }
    return false;
}

std::string hex(unsigned value, int digits) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string s(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) s[static_cast<std::size_t>(i)] = kHex[value & 15];
    return s;
}

// The state of the machine that the program must give back as it found it.
struct UserScreen {
    std::vector<std::uint8_t> mono, colour;
    std::array<std::uint8_t, 0x20> video_bytes{};  // BIOS data 0049h-0068h

    static UserScreen of(const VirtualPC& pc) {
        UserScreen u;
        const std::uint8_t* m = pc.adapter_memory(memory::mono_segment);
        const std::uint8_t* c = pc.adapter_memory(memory::colour_segment);
        u.mono.assign(m, m + 0x10000);
        u.colour.assign(c, c + 0x10000);
        for (std::size_t i = 0; i < u.video_bytes.size(); ++i) {
            u.video_bytes[i] = pc.peek(bda::segment, static_cast<std::uint16_t>(bda::video_mode + i));
        }
        return u;
    }
    // Empty when other holds the same bytes, otherwise the first difference.
    std::string difference(const UserScreen& other) const {
        for (std::size_t i = 0; i < 0x10000; ++i) {
            if (mono[i] != other.mono[i]) return "B000:" + hex(static_cast<unsigned>(i), 4) + " not given back";
            if (colour[i] != other.colour[i]) return "B800:" + hex(static_cast<unsigned>(i), 4) + " not given back";
        }
        for (std::size_t i = 0; i < video_bytes.size(); ++i) {
            if (video_bytes[i] != other.video_bytes[i]) {
                return "BIOS data 0040:" + hex(static_cast<unsigned>(bda::video_mode + i), 4) + " not given back";
            }
        }
        return {};
    }
};

struct Stop {};  // an invariant failed: leave the run

class FuzzHost final : public Host {
public:
    FuzzHost(std::vector<host::ScriptStep> steps, std::uint8_t ports, std::uint8_t fail_blocks)
        : steps_(std::move(steps)), fail_after_(fail_blocks * 16u) {
        for (std::size_t p = 0; p < 4; ++p) {
            installed_[p] = (ports >> p) & 1;
            ready_[p] = ((ports >> (p + 4)) & 1) == 0;
        }
    }

    void attach(const VirtualPC& pc) { pc_ = &pc; }
    const std::string& failure() const { return failure_; }
    std::size_t keys_read() const { return keys_read_; }
    std::uint64_t most_operations() const { return most_operations_; }
    std::vector<std::uint64_t>& operations_by_key() { return operations_by_key_; }
    std::vector<std::uint64_t>& lines_by_key() { return lines_by_key_; }

    std::uint16_t next_key() override {
        start_waiting();
        check_after_key();
        ++keys_read_;
        waiting_ = false;
        if (next_ < steps_.size()) return steps_[next_++].key;
        // The key ring takes up to 16 keys ahead of the screen that reads them.
        if (++escapes_ > escapes_to_leave + 16) {
            fail("ESC pressed " + std::to_string(escapes_to_leave) + " times after the keys does not end the program");
        }
        return kEsc;
    }
    // A key is waiting while the script's next step is one; once the script
    // is used up, only while the program waits for one.
    bool key_waiting() override { return next_ < steps_.size() ? steps_[next_].is_key() : waiting_; }
    void idle() override { start_waiting(); }
    std::uint32_t tick_count() override { return ++ticks_; }

    bool port_installed(PortId p) const override { return installed_[index(p)]; }
    bool port_ready(PortId p) override { return installed_[index(p)] && ready_[index(p)] && !failing(); }
    bool port_write(PortId p, std::uint8_t byte) override {
        if (!port_ready(p)) return false;
        ++written_;
        if (byte == '\n') ++lines_;
        return true;
    }
    void print_text(std::string_view) override {}
    void refresh(const VirtualPC&) override {}
    void terminate() override {}

    // Checks the screen and the work of the key just handled.
    void check_after_key() {
        check_work();
        if (pc_ == nullptr) return;
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                const host::ShownCell cell = host::shown_cell(*pc_, r, c);
                if (!drawn_character(cell.character) || !drawn_attribute(cell.attribute)) {
                    fail("after key " + std::to_string(keys_read_) + ", cell (" + std::to_string(r) + ", " +
                         std::to_string(c) + ") holds character " + hex(cell.character, 2) + " attribute " +
                         hex(cell.attribute, 2) + "\n" + host::screen_dump(*pc_, true));
                }
            }
        }
    }

    // The work since the last key was read: its operations against the
    // bound, with the lines it printed.
    void check_work() {
#ifdef FINCALC_COUNT_OPERATIONS
        const std::uint64_t used = real40_operation_count - operations_at_key_;
        if (keys_read_ > 0) {
            operations_by_key_.push_back(used);
            lines_by_key_.push_back(lines_);
        }
        if (used > most_operations_) most_operations_ = used;
        if (used > operations_per_key_limit + lines_ * operations_per_printed_line) {
            fail("key " + std::to_string(keys_read_) + " took " + std::to_string(used) + " Real40 operations" +
                 (lines_ > 0 ? " for " + std::to_string(lines_) + " printed lines" : ""));
        }
        operations_at_key_ = real40_operation_count;
        lines_ = 0;
#endif
    }

    [[noreturn]] void fail(std::string what) {
        failure_ = std::move(what);
        throw Stop{};
    }

private:
    static std::size_t index(PortId p) { return static_cast<std::size_t>(p); }
    bool failing() const { return fail_after_ != 0 && written_ >= fail_after_; }
    // The program waits for a key: the WAIT (and DUMP) steps before the next
    // key are done with, and with the script used up ESC is offered.
    void start_waiting() {
        while (next_ < steps_.size() && !steps_[next_].is_key()) ++next_;
        if (next_ == steps_.size()) waiting_ = true;
    }

    std::vector<host::ScriptStep> steps_;
    std::size_t next_ = 0, keys_read_ = 0;
    bool waiting_ = false;
    std::uint64_t lines_ = 0;  // line feeds sent to the ports since the last key
    std::vector<std::uint64_t> operations_by_key_, lines_by_key_;
    int escapes_ = 0;
    std::uint32_t ticks_ = 0;
    std::array<bool, 4> installed_{}, ready_{};
    unsigned fail_after_ = 0, written_ = 0;
    const VirtualPC* pc_ = nullptr;
    std::string failure_;
    std::uint64_t most_operations_ = 0;
#ifdef FINCALC_COUNT_OPERATIONS
    std::uint64_t operations_at_key_ = real40_operation_count;
#endif
};

// A user's screen left in adapter memory: a pattern drawn from the input,
// with the cursor somewhere on it.
void leave_user_screen(VirtualPC& pc, std::span<const std::uint8_t> input) {
    std::uint32_t x = 2463534242u;
    for (std::uint8_t b : input) x = (x ^ b) * 16777619u;
    for (std::uint16_t segment : {memory::mono_segment, memory::colour_segment}) {
        std::uint8_t* m = pc.adapter_memory(segment);
        for (std::size_t i = 0; i < 0x10000; ++i) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            m[i] = static_cast<std::uint8_t>(x);
        }
    }
    pc.poke_word(bda::segment, bda::cursor_page0, static_cast<std::uint16_t>(((x >> 8) % 25) << 8 | (x % 80)));
}

}  // namespace

Outcome play(std::span<const std::uint8_t> input) {
    Outcome outcome;
    if (input.size() < 3) return outcome;
    const std::string_view script(reinterpret_cast<const char*>(input.data() + 3), input.size() - 3);
    host::ParsedScript parsed = host::parse_key_script(script);
    if (!parsed.error.empty()) return outcome;

    MachineConfig machine;
    // A monochrome adapter runs in mode 7, or in mode 5 for Hercules graphics.
    machine.monochrome_adapter = (input[0] & 0x08) != 0;
    machine.video_mode = machine.monochrome_adapter ? ((input[0] & 1) != 0 ? 5 : 7) : input[0] & 7;
    machine.snow_free = (input[0] & 0x10) != 0;

    FuzzHost host(std::move(parsed.steps), input[1], input[2]);
    auto pc = std::make_unique<VirtualPC>(host, machine);
    leave_user_screen(*pc, input);
    const UserScreen before = UserScreen::of(*pc);
    auto program = std::make_unique<Program>(*pc, (input[0] & 0x20) != 0 ? NumberMode::precise : NumberMode::classic);
    outcome.played = true;
    // The screen is checked only while the program's own screen is up: from
    // the first key it reads.
    host.attach(*pc);
    try {
        program->run();
        host.check_work();
        if (!pc->terminated()) host.fail("the program returned without ending through DOS");
        outcome.failure = before.difference(UserScreen::of(*pc));
    } catch (const Stop&) {
        outcome.failure = host.failure();
    }
    outcome.keys = host.keys_read();
    outcome.most_operations = host.most_operations();
    outcome.operations_by_key = std::move(host.operations_by_key());
    outcome.lines_by_key = std::move(host.lines_by_key());
    return outcome;
}

}  // namespace fincalc::fuzz
