#pragma once
// "did you mean": the name nearest a misspelt one among those that exist.
#include <span>
#include <string>
#include <string_view>

namespace fincalc::host {

// The name of names nearest typed, ignoring case: a name that typed begins
// (of at least two characters, when only one name begins so), or the one
// at the fewest edits (a letter added, dropped, changed, or two swapped),
// when they are few for typed's length. "" when none is near.
std::string_view nearest_name(std::string_view typed, std::span<const std::string_view> names);

// " (did you mean NAME?)" for a message, or "".
std::string did_you_mean(std::string_view typed, std::span<const std::string_view> names);

}  // namespace fincalc::host
