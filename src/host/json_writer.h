#pragma once
// The one writer of fincalc's JSON: objects, arrays, strings, numbers and
// null, with the blanks of `{"a": 1, "b": [2, 3]}`. Strings are escaped
// whole: quotes, backslashes and control bytes, and bytes that are not
// UTF-8 become U+FFFD, so that any text of the command line or of a file
// gives valid JSON.
#include <array>
#include <string>
#include <string_view>

namespace fincalc::host {

class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

    JsonWriter& begin_object();
    JsonWriter& end_object();
    JsonWriter& begin_array();
    JsonWriter& end_array();
    // The name of the next member of an object.
    JsonWriter& key(std::string_view name);
    JsonWriter& string(std::string_view text);
    // A number written as decimal digits ("-17.6", "100000"); text that is no
    // JSON number gives null.
    JsonWriter& number(std::string_view decimal);
    JsonWriter& null();

private:
    void value_start();
    JsonWriter& open(char bracket);
    JsonWriter& close(char bracket);
    static constexpr std::size_t kDepth = 16;
    std::string& out_;
    std::array<bool, kDepth> first_{};  // whether the open object or array has no member yet
    std::size_t depth_ = 0;
    bool after_key_ = false;
};

// text as a JSON string, quotes included.
std::string json_string(std::string_view text);

// Whether text is a number as JSON writes one.
bool is_json_number(std::string_view text);

}  // namespace fincalc::host
