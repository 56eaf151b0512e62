#pragma once
// The objects a run of the program builds for its worksheets, driven
// directly on a virtual PC over a host of the caller's: the screen, the
// keys, the printer (its ports detected), the calculator and the worksheets.
// For the tests and the benchmarks alike (no test framework here).
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "calculator/calculator.h"
#include "numeric/convert.h"
#include "platform/virtual_pc.h"
#include "shell/printer.h"
#include "worksheets/framework/worksheet.h"

namespace fincalc::test {

template <class HostType>
struct WorksheetMachine {
    template <class... HostArgs>
    explicit WorksheetMachine(HostArgs&&... host_args) : host(std::forward<HostArgs>(host_args)...) {}

    // Builds the machine and the program's objects, once the host is set up
    // (its ports, which the printer detects). They are large fixed-size
    // objects: kept off the stack.
    void build() {
        pc = std::make_unique<VirtualPC>(host, MachineConfig{});
        screen = std::make_unique<Screen>(*pc);
        keys = std::make_unique<KeyRing>(*pc);
        printer = std::make_unique<Printer>(*screen, *keys);
        printer->detect_ports();
        calculator = std::make_unique<Calculator>(*screen, *keys, *printer);
        ws = std::make_unique<Worksheets>(*calculator);
    }
    // Lines 0.. of the worksheet of function_number, as typed.
    void lines(std::uint8_t function_number, std::initializer_list<const char*> texts) {
        calculator->function_number = function_number;
        int slot = 0;
        for (const char* t : texts) ws->variables.set(slot++, text_to_number(t, 10));
    }

    HostType host;  // first: the machine and the objects over it go before it
    std::unique_ptr<VirtualPC> pc;
    std::unique_ptr<Screen> screen;
    std::unique_ptr<KeyRing> keys;
    std::unique_ptr<Printer> printer;
    std::unique_ptr<Calculator> calculator;
    std::unique_ptr<Worksheets> ws;
};

}  // namespace fincalc::test
