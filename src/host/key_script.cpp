/*
 * Turns a key script, given as text or read from a file, into an ordered list of steps: keys,
 * screen dumps and waits. Parsing runs left to right and stops at the first fault, leaving the
 * steps found so far beside the error, so callers must look at error before using them. A separate
 * helper tells the user about keys that were never played.
 */
#include "host/key_script.h"

#include <cctype>

#include "host/file_io.h"
#include "host/keys.h"
#include "host/shown_text.h"

namespace fincalc::host {

ParsedScript parse_key_script(std::string_view script) {
    ParsedScript out;
    for (std::size_t i = 0; i < script.size(); ++i) {
        // Unsigned, so that a byte above 127 is looked up and reported as 128 to 255, not as a
        // negative number.
        const auto c = static_cast<unsigned char>(script[i]);
        if (c == '\n' || c == '\r') continue;
        if (c != '{') {
            const auto k = key_for_character(c);
            if (!k) {
                out.error = "key script: character " + std::to_string(c) + " is not a key";
                return out;
            }
            out.steps.push_back({false, *k});
            continue;
        }
        const std::size_t close = script.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.error = "key script: '{' at position " + std::to_string(i) + " is not closed by '}'";
            return out;
        }
        const std::string_view name = script.substr(i + 1, close - i - 1);
        // The upper-case copy serves the three names compared here, so {dump} works too;
        // key_for_name gets the name as written.
        std::string upper(name);
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == "DUMP") {
            out.steps.push_back({true, 0});
        } else if (upper == "WAIT") {
            out.steps.push_back({false, 0, true});
        } else if (upper == "LBRACE") {
            // A bare '{' opens a name, so a literal brace needs this one.
            out.steps.push_back({false, *key_for_character('{')});
        } else if (const auto k = key_for_name(name)) {
            out.steps.push_back({false, *k});
        } else {
            out.error = "key script: unknown key name {" + shown(name) + "}";
            return out;
        }
        // Continues after the brace: for "{UP}" at 0, close is 3 and the loop's increment goes to
        // 4.
        i = close;
    }
    return out;
}

int read_key_script_file(const std::string& path, std::vector<ScriptStep>& steps, std::string& why) {
    std::string text;
    if (read_whole_file(path, text, why) != ReadResult::ok) {
        why = "cannot read the keys file " + why;
        return 1;
    }
    ParsedScript parsed = parse_key_script(text);
    if (!parsed.error.empty()) {
        why = shown(path) + ": " + parsed.error;
        return 2;
    }
    // Reached only for a good script; on failure the caller's steps stay as they were.
    steps = std::move(parsed.steps);
    return 0;
}

void report_unplayed_keys(std::size_t count, std::ostream& err) {
    if (count == 0) return;
    err << "fincalc: the program ended before its key script: " << count << (count == 1 ? " key was" : " keys were")
        << " not played\n";
}

}  // namespace fincalc::host
