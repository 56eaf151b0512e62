/*
 * Makes outside text fit to print, and checks UTF-8 on the way. shown() walks the text from the
 * front: printable ASCII is copied, longer sequences pass through printable_sequence(), which asks
 * utf8_sequence() and then rejects C1 controls, and whatever is left goes to escape().
 * quoted_argument() cuts a long argument first and hands only the kept part to shown().
 */
#include "host/shown_text.h"

#include <string>

namespace fincalc::host {

namespace {

void escape(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the well-formed UTF-8 sequence at the front of text that
// stands for a printable character (not a C1 control), or 0.
std::size_t printable_sequence(std::string_view text) {
    const std::size_t length = utf8_sequence(text);
    if (length == 2) {
        // C1 controls, which some terminals obey as escape sequences
        const auto lead = static_cast<unsigned char>(text[0]), next = static_cast<unsigned char>(text[1]);
        if (lead == 0xC2 && next < 0xA0) return 0;
    }
    return length;
}

}  // namespace

std::size_t utf8_sequence(std::string_view text) {
    if (text.empty()) return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        // 0x80 to 0xBF only continue a sequence, 0xC0 and 0xC1 could only begin overlong forms,
        // and from 0xF5 on the code would pass 0x10FFFF.
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code = code << 6 | (next & 0x3Fu);
    }
    // Indexed by length: the smallest code that needs that many bytes. E0 80 80 decodes to 0,
    // below 0x800, and is refused as overlong.
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

std::string shown(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += static_cast<char>(byte);
            text.remove_prefix(1);
        } else if (const std::size_t length = byte >= 0x80 ? printable_sequence(text) : 0; length != 0) {
            out.append(text.substr(0, length));
            text.remove_prefix(length);
        } else {
            // Only one byte is escaped and the scan resumes at the next, so E2 followed by "A"
            // gives \xE2A.
            escape(out, byte);
            text.remove_prefix(1);
        }
    }
    return out;
}

std::string quoted_argument(std::string_view argument) {
    // Characters are counted as UTF-8 lead bytes; a cut never splits one.
    std::size_t characters = 0, cut = argument.size();
    for (std::size_t i = 0; i < argument.size(); ++i) {
        if ((static_cast<unsigned char>(argument[i]) & 0xC0) == 0x80) continue;
        // Reached at the lead byte of character 61; with exactly 60 characters cut stays at the
        // end and the whole argument is shown.
        if (characters == quoted_length) cut = i;
        ++characters;
    }
    std::string out = "'";
    out += shown(argument.substr(0, cut));
    if (characters <= quoted_length) {
        out += '\'';
        return out;
    }
    out += "…' (";
    out += std::to_string(characters);
    out += " characters)";
    return out;
}

}  // namespace fincalc::host
