#pragma once
// A number as a command line writes it: an optional sign, digits and at most
// one decimal point, with commas allowed only between groups of three
// digits of the whole part (1,234,567.89). A comma that would be read as a
// decimal comma elsewhere ("6,5") is refused rather than skipped, as a
// screen skips it: on a command line it is far more often a decimal comma
// than a slip. The screens keep their own rule.
#include <string>
#include <string_view>

namespace fincalc::host {

struct CommandNumber {
    bool negative = false;
    std::string digits;  // without the sign and the grouping commas: "1234567.89"
};

// Reads text into number; returns why it is not a number ("" when it is),
// in words that follow the quoted argument in a message.
std::string read_command_number(std::string_view text, CommandNumber& number);

}  // namespace fincalc::host
