/*
 * Turns a JSON text into a tree of Json values by recursive descent, or gives a reason and a byte
 * offset. JsonReader::read makes one reader for one text, and the reader's methods share the
 * position at_, moving it past what they accept. A failure returns false through the open calls up
 * to read, so a half-filled tree never reaches the caller. Strings are checked and decoded on the
 * way, while numbers stay text.
 */
#pragma once
// A small JSON reader of the tests' own, independent of the program's
// writer: it refuses anything RFC 8259 refuses (bad escapes, raw control
// bytes, invalid UTF-8, trailing text), so a test that reads output with it
// also checks that the output is JSON.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fincalc::test {

// Only the field that belongs to kind is filled, and the others keep their defaults. A number is
// not converted, so a test can check how it was written: 1.50 stays 1.50.
struct Json {
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    std::string text;  // a number's digits as written, or a string's value (UTF-8)
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;  // in order

    bool is_null() const { return kind == Kind::null; }
    // The member of an object; a null Json when there is none.
    const Json& operator[](std::string_view name) const {
        // Static because a reference to it is returned. A lookup through a missing member
        // therefore gives null again instead of failing, however long the chain. Of two members
        // with one name the first is found.
        static const Json none;
        for (const auto& [k, v] : members)
            if (k == name) return v;
        return none;
    }
    // Tells a member whose value is null from one that is absent, which operator[] cannot.
    bool has(std::string_view name) const {
        for (const auto& m : members)
            if (m.first == name) return true;
        return false;
    }
};

class JsonReader {
public:
    // The value of text, or nullopt with error set.
    static std::optional<Json> read(std::string_view text, std::string* error = nullptr) {
        JsonReader r(text);
        Json value;
        if (!r.value(value, 0)) {
            if (error) *error = r.error_ + " at byte " + std::to_string(r.at_);
            return std::nullopt;
        }
        r.blanks();
        // The value must be all there is apart from blanks: 1 2 is refused at byte 2.
        if (r.at_ != text.size()) {
            if (error) *error = "text after the value at byte " + std::to_string(r.at_);
            return std::nullopt;
        }
        return value;
    }

private:
    explicit JsonReader(std::string_view text) : t_(text) {}
    // A view, so the text must outlive the reader. The Json holds copies and does not depend on
    // it.
    std::string_view t_;
    std::size_t at_ = 0;
    std::string error_;

    // Returns false so that a caller can fail in one statement. It leaves at_ where reading
    // stopped, which is the byte read reports. A caller that fails again replaces the reason, as
    // the member name check does with one from string().
    bool fail(const char* why) {
        error_ = why;
        return false;
    }
    void blanks() {
        while (at_ < t_.size() && (t_[at_] == ' ' || t_[at_] == '\t' || t_[at_] == '\n' || t_[at_] == '\r')) ++at_;
    }
    bool literal(std::string_view word) {
        // Near the end substr gives a shorter piece, which compares unequal. Letters after the
        // word are left to the caller, so nullx fails as text after the value.
        if (t_.substr(at_, word.size()) != word) return fail("unknown word");
        at_ += word.size();
        return true;
    }
    bool value(Json& v, int depth) {
        // Bounds the recursion. The outermost value has depth 0, so 65 nested arrays are read and
        // a 66th is refused.
        if (depth > 64) return fail("too deep");
        blanks();
        if (at_ >= t_.size()) return fail("no value");
        const char c = t_[at_];
        if (c == 'n') return literal("null");
        if (c == 't' || c == 'f') {
            v.kind = Json::Kind::boolean;
            v.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == '"') {
            v.kind = Json::Kind::string;
            return string(v.text);
        }
        if (c == '[') {
            v.kind = Json::Kind::array;
            ++at_;
            blanks();
            // An empty array is accepted only here, before the loop. After a comma a value must
            // follow, so [1,] ends in number() with "not a value".
            if (at_ < t_.size() && t_[at_] == ']') return ++at_, true;
            for (;;) {
                // The element is added first and filled in place. The deeper call appends only
                // inside that element, so the reference to it stays valid.
                v.items.emplace_back();
                if (!value(v.items.back(), depth + 1)) return false;
                blanks();
                if (at_ < t_.size() && t_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (at_ < t_.size() && t_[at_] == ']') return ++at_, true;
                return fail("expected , or ]");
            }
        }
        if (c == '{') {
            v.kind = Json::Kind::object;
            ++at_;
            blanks();
            if (at_ < t_.size() && t_[at_] == '}') return ++at_, true;
            for (;;) {
                blanks();
                std::string name;
                if (at_ >= t_.size() || t_[at_] != '"' || !string(name)) return fail("expected a member name");
                blanks();
                if (at_ >= t_.size() || t_[at_] != ':') return fail("expected :");
                ++at_;
                // Duplicate names are kept, in the order they were written.
                v.members.emplace_back(name, Json{});
                if (!value(v.members.back().second, depth + 1)) return false;
                blanks();
                if (at_ < t_.size() && t_[at_] == ',') {
                    ++at_;
                    continue;
                }
                if (at_ < t_.size() && t_[at_] == '}') return ++at_, true;
                return fail("expected , or }");
            }
        }
        // Whatever starts no other kind ends up here, and number() refuses it unless it begins
        // with a minus or a digit.
        return number(v);
    }
    bool number(Json& v) {
        const std::size_t from = at_;
        auto digits = [&] {
            const std::size_t s = at_;
            while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
            return at_ - s;
        };
        if (at_ < t_.size() && t_[at_] == '-') ++at_;
        const std::size_t lead = at_;
        const std::size_t whole = digits();
        if (whole == 0) return fail("not a value");
        // Looks at the first digit after the sign, so 0 and -0.5 pass while 01 and -01 do not.
        if (whole > 1 && t_[lead] == '0') return fail("a leading zero");
        if (at_ < t_.size() && t_[at_] == '.') {
            ++at_;
            if (digits() == 0) return fail("no digits after the point");
        }
        if (at_ < t_.size() && (t_[at_] == 'e' || t_[at_] == 'E')) {
            ++at_;
            if (at_ < t_.size() && (t_[at_] == '+' || t_[at_] == '-')) ++at_;
            if (digits() == 0) return fail("no exponent digits");
        }
        v.kind = Json::Kind::number;
        v.text = std::string(t_.substr(from, at_ - from));
        return true;
    }
    // Appends one code point as UTF-8; 0x20AC becomes E2 82 AC. The caller has already refused
    // lone surrogates, and a joined pair cannot exceed 0x10FFFF.
    static void put(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // Expects at_ on the first digit after the u and leaves it after the fourth.
    bool hex4(std::uint32_t& code) {
        if (at_ + 4 > t_.size()) return fail("a short \\u escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = t_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') code |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= static_cast<std::uint32_t>(h - 'A' + 10);
            else return fail("a bad \\u escape");
        }
        return true;
    }
    // The caller has checked that at_ is on a quote. The text is appended to out, which therefore
    // has to start empty.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        for (;;) {
            if (at_ >= t_.size()) return fail("an unclosed string");
            // Unsigned, so that bytes from 0x80 up are not negative and taken for control bytes
            // below.
            const auto c = static_cast<unsigned char>(t_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return fail("a raw control byte in a string");
            if (c == '\\') {
                if (++at_ >= t_.size()) return fail("an unclosed string");
                const char e = t_[at_++];
                switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (t_.substr(at_, 2) != "\\u") return fail("a lone surrogate");
                        at_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail("a lone surrogate");
                        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200
                        // = 0x1F600.
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    } else if (code >= 0xDC00 && code <= 0xDFFF) {
                        return fail("a lone surrogate");
                    }
                    put(out, code);
                    break;
                }
                default: return fail("a bad escape");
                }
                continue;
            }
            // One UTF-8 character, well formed.
            std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
            // Length 0 stands for a byte that cannot start a character: 80 to C1, or above F4.
            if (length == 0 || at_ + length > t_.size()) return fail("invalid UTF-8");
            // The mask drops the length bits of the first byte: 0x1F for two bytes, 0x0F for
            // three, 0x07 for four.
            std::uint32_t code = length == 1 ? c : c & (0x7Fu >> length);
            for (std::size_t i = 1; i < length; ++i) {
                const auto n = static_cast<unsigned char>(t_[at_ + i]);
                if ((n & 0xC0) != 0x80) return fail("invalid UTF-8");
                code = code << 6 | (n & 0x3Fu);
            }
            // The smallest code that needs each length, indexed by length. E0 80 AF decodes to
            // 0x2F, below 0x800, and is refused as longer than necessary.
            const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
            if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                return fail("invalid UTF-8");
            // The bytes are copied as they came; code served only for the checks.
            out.append(t_.substr(at_, length));
            at_ += length;
        }
    }
};

}  // namespace fincalc::test
