#pragma once
// The worksheet variables: the one block of line values and known flags that
// serves whichever worksheet is running, and each worksheet's saved state,
// which keeps its lines for the whole run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "numeric/real40.h"

namespace fincalc {

// 31 Real40 line slots, each with a known flag. Slot k of a worksheet is its
// line k, drawn on screen row k + 1; slots beyond a worksheet's visible lines
// hold its working values.
struct WorksheetVariables {
    static constexpr int slot_count = 31;
    // The asset worksheets clear only the first slots.
    static constexpr int asset_slot_count = 21;

    std::array<Real40, slot_count> values{};
    std::array<std::uint8_t, slot_count> known{};  // nonzero: a known line

    // Every value five zero bytes, every flag zero.
    constexpr void clear() { clear_first(slot_count); }
    // The asset form: the first 21 values and flags only.
    constexpr void clear_asset_form() { clear_first(asset_slot_count); }
    constexpr void clear_first(int count) {
        for (int s = 0; s < count; ++s) {
            values[static_cast<std::size_t>(s)] = k::zero;
            known[static_cast<std::size_t>(s)] = 0;
        }
    }

    constexpr Real40& operator[](int slot) { return values[static_cast<std::size_t>(slot)]; }
    constexpr const Real40& operator[](int slot) const { return values[static_cast<std::size_t>(slot)]; }
    constexpr bool is_known(int slot) const { return known[static_cast<std::size_t>(slot)] != 0; }
    constexpr void set_known(int slot, bool on = true) { known[static_cast<std::size_t>(slot)] = on ? 1 : 0; }
    // Stores a value and marks its line known.
    constexpr void set(int slot, const Real40& value) {
        (*this)[slot] = value;
        set_known(slot);
    }
    // How many of the slots first..last (inclusive) are known.
    constexpr int count_known(int first, int last) const {
        int n = 0;
        for (int s = first; s <= last; ++s) n += is_known(s) ? 1 : 0;
        return n;
    }
};

// A line a worksheet holds known from the start of the run and again after
// Ctrl+C, with its value.
struct Preset {
    std::uint8_t slot = 0;
    Real40 value{};
    friend constexpr bool operator==(const Preset&, const Preset&) = default;
};

// A saved state of any size, as the framework sees it.
struct SavedStateRef {
    std::span<Real40> values;
    std::span<std::uint8_t> known;
    std::span<const Preset> presets;

    // Entry: the saved lines into the first slots of the variables.
    void load_into(WorksheetVariables& v) const {
        for (std::size_t s = 0; s < values.size(); ++s) {
            v.values[s] = values[s];
            v.known[s] = known[s];
        }
    }
    // ESC: the first slots of the variables back into the saved lines.
    void store_from(const WorksheetVariables& v) const {
        for (std::size_t s = 0; s < values.size(); ++s) {
            values[s] = v.values[s];
            known[s] = v.known[s];
        }
    }
    // Ctrl+C: the preset lines set known again in the variables.
    void apply_presets(WorksheetVariables& v) const {
        for (const Preset& p : presets) v.set(p.slot, p.value);
    }
};

// The lines of one worksheet, kept for the whole run. At the start of the run
// every value is zero and every flag is zero except the preset lines.
template <std::size_t Lines, std::size_t PresetCount = 1>
class SavedState {
public:
    static_assert(Lines <= WorksheetVariables::slot_count);

    constexpr SavedState() = default;
    constexpr SavedState(std::initializer_list<Preset> presets) {
        for (const Preset& p : presets) {
            presets_[preset_count_++] = p;
            values_[p.slot] = p.value;
            known_[p.slot] = 1;
        }
    }
    // The presets, and lines known only at the start of the run (Ctrl+C
    // leaves them empty).
    constexpr SavedState(std::initializer_list<Preset> presets, std::initializer_list<Preset> at_start)
        : SavedState(presets) {
        for (const Preset& p : at_start) {
            values_[p.slot] = p.value;
            known_[p.slot] = 1;
        }
    }

    SavedStateRef ref() { return {values_, known_, std::span<const Preset>(presets_.data(), preset_count_)}; }
    constexpr const Real40& value(std::size_t slot) const { return values_[slot]; }
    constexpr bool is_known(std::size_t slot) const { return known_[slot] != 0; }
    friend constexpr bool operator==(const SavedState&, const SavedState&) = default;

private:
    std::array<Real40, Lines> values_{};
    std::array<std::uint8_t, Lines> known_{};
    std::array<Preset, PresetCount> presets_{};
    std::size_t preset_count_ = 0;
};

}  // namespace fincalc
