/*
 * Appends JSON to the caller's string as the calls come, keeping no tree. Values, keys and opening
 * brackets first pass through value_start, which decides on the comma from a flag kept for each
 * open level. The caller must pair each begin with its end and follow each key with one value.
 */
#include "host/json_writer.h"

#include "host/shown_text.h"

namespace fincalc::host {

void JsonWriter::value_start() {
    // The comma went out before the key, so its value takes none; clearing the flag lets the next
    // member get one.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (depth_ > 0 && depth_ <= kDepth) {
        if (!first_[depth_ - 1]) out_ += ", ";
        first_[depth_ - 1] = false;
    }
}

JsonWriter& JsonWriter::open(char bracket) {
    value_start();
    out_ += bracket;
    // Set only after value_start has dealt with the enclosing level: in [1, [2]] the comma before
    // the inner bracket belongs to level 1, while 2 comes first at level 2.
    if (depth_ < kDepth) first_[depth_] = true;
    ++depth_;
    return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
    out_ += bracket;
    --depth_;
    return *this;
}

JsonWriter& JsonWriter::begin_object() { return open('{'); }
JsonWriter& JsonWriter::end_object() { return close('}'); }
JsonWriter& JsonWriter::begin_array() { return open('['); }
JsonWriter& JsonWriter::end_array() { return close(']'); }

JsonWriter& JsonWriter::key(std::string_view name) {
    value_start();
    out_ += json_string(name);
    out_ += ": ";
    after_key_ = true;
    return *this;
}

JsonWriter& JsonWriter::string(std::string_view text) {
    value_start();
    out_ += json_string(text);
    return *this;
}

JsonWriter& JsonWriter::number(std::string_view decimal) {
    value_start();
    out_ += is_json_number(decimal) ? decimal : "null";
    return *this;
}

JsonWriter& JsonWriter::null() {
    value_start();
    out_ += "null";
    return *this;
}

std::string json_string(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        const std::size_t length = utf8_sequence(text);
        // Only one byte is dropped, so a good character right after a bad byte is kept.
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for a byte that begins no UTF-8 character
            text.remove_prefix(1);
            continue;
        }
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

bool is_json_number(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && text[i] == '-') ++i;
    const std::size_t start = i;
    const std::size_t whole = digits();
    // A zero may stand alone before the point but not lead other digits: 0 and -0.5 pass, 007 and
    // a bare minus fail.
    if (whole == 0 || (whole > 1 && text[start] == '0')) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    // Anything left over, as in 12x, makes the text no number.
    return i == text.size();
}

}  // namespace fincalc::host
