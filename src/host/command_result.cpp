/*
 * Looks up lines in a worksheet's result, collects its diagnostics and writes the result out as
 * JSON, as messages and as an exit status. The diagnostics drive the last two, so they must be
 * complete before the status is taken. Overflows are to be gathered after more specific reasons,
 * because a line that already has a diagnostic is passed over.
 */
#include "host/command_result.h"

#include "host/json_writer.h"
#include "numeric/convert.h"

namespace fincalc::host {

// These names go into the JSON as they are, so changing one changes the output that scripts read.
std::string_view diagnostic_kind_name(DiagnosticKind kind) {
    switch (kind) {
    case DiagnosticKind::overflow: return "overflow";
    case DiagnosticKind::search_bound: return "search-bound";
    case DiagnosticKind::count: return "count";
    case DiagnosticKind::no_value: return "no-value";
    }
    return "";
}

// The name must match exactly, and the first match wins. The pointer goes into lines and is good
// only until that vector changes; null means no such line.
const ResultLine* CommandResult::find(std::string_view name) const {
    for (const ResultLine& l : lines)
        if (l.name == name) return &l;
    return nullptr;
}

// Adding the same kind, line and message again does nothing, so callers may repeat themselves; the
// order of first adding is kept.
void CommandResult::diagnose(DiagnosticKind kind, std::string line, std::string message) {
    for (const Diagnostic& d : diagnostics)
        if (d.kind == kind && d.line == line && d.message == message) return;
    diagnostics.push_back({kind, std::move(line), std::move(message)});
}

void CommandResult::diagnose_overflows() {
    for (const ResultLine& l : lines) {
        // A line said already (a search that gave up shows Overflow too) is said once.
        bool said = false;
        // A diagnostic of any kind counts. The test runs before this line adds its own, so a list
        // with items 2 and 5 overflowing still gets a message for each.
        for (const Diagnostic& d : diagnostics) said = said || d.line == l.name;
        if (said) continue;
        if (l.overflow) diagnose(DiagnosticKind::overflow, l.name, l.name + " is Overflow: its value does not fit its field");
        for (std::size_t i = 0; i < l.items.size(); ++i)
            if (l.items[i].overflow)
                diagnose(DiagnosticKind::overflow, l.name,
                         l.name + " " + std::to_string(i + 1) + " is Overflow: its value does not fit its field");
    }
}

// "1,580.10" becomes "1580.1" and "-0.00" becomes "0". Zeros are trimmed only after a point, so
// "100" stays, and the point itself stops the loop. Text that is no number, such as "Overflow",
// gives "".
std::string plain_number(std::string_view shown) {
    std::string n;
    for (char c : shown)
        if (c != ',' && c != ' ') n += c;
    if (n.find('.') != std::string::npos) {
        while (n.back() == '0') n.pop_back();
        if (n.back() == '.') n.pop_back();
    }
    if (n.empty() || n == "-") return "";
    if (n == "-0") return "0";
    // ".5" is no JSON number; "0.5" is.
    if (n[0] == '.') n.insert(0, "0");
    if (n.size() > 1 && n[0] == '-' && n[1] == '.') n.insert(1, "0");
    return is_json_number(n) ? n : "";
}

// Goes through text so that both overloads follow the same rules for zeros, signs and refusals.
std::string plain_number(const Real40& value, int places) {
    NumberText text;
    number_to_text(value, places, 10, text);
    return plain_number(std::string_view(text.c_str(), static_cast<std::size_t>(text.length)));
}

namespace {

// A text value comes first, as it has no number to give. Null covers a line not shown, an overflow
// and text that made no plain number.
void number_of(JsonWriter& w, const ResultLine& l) {
    if (l.text_value && l.shown)
        w.string(l.text);
    else if (!l.shown || l.overflow || l.number.empty())
        w.null();
    else
        w.number(l.number);
}

// An overflowed line keeps its text here, though its number is null.
void text_of(JsonWriter& w, const ResultLine& l) {
    if (!l.shown)
        w.null();
    else
        w.string(l.text);
}

// The lines as numbers or as texts: a list line is an array of its items.
void lines_member(JsonWriter& w, const CommandResult& r, const char* name, void (*value)(JsonWriter&, const ResultLine&)) {
    // Called once with each writer, so "lines" and "shown" have the same names and shapes and can
    // be read side by side.
    w.key(name).begin_object();
    for (const ResultLine& l : r.lines) {
        w.key(l.name);
        if (!l.list) {
            value(w, l);
            continue;
        }
        w.begin_array();
        for (const ResultLine& item : l.items) value(w, item);
        w.end_array();
    }
    w.end_object();
}

}  // namespace

std::string result_json(const CommandResult& r) {
    std::string out;
    JsonWriter w(out);
    w.begin_object().key("worksheet").string(r.worksheet).key("mode").string(r.precise ? "precise" : "classic");
    // Extra members share the object with the fixed ones, so their names must not repeat one of
    // those.
    for (const auto& [name, text] : r.extra) w.key(name).string(text);
    // One line solved is its name, several an array, none null.
    w.key("solved");
    if (r.solved.empty()) {
        w.null();
    } else if (r.solved.size() == 1) {
        w.string(r.solved[0]);
    } else {
        w.begin_array();
        for (const std::string& s : r.solved) w.string(s);
        w.end_array();
    }
    lines_member(w, r, "lines", number_of);
    lines_member(w, r, "shown", text_of);
    w.key("overflow").begin_array();
    for (const ResultLine& l : r.lines) {
        // A list line is named once, however many of its items overflow.
        bool overflow = l.overflow;
        for (const ResultLine& item : l.items) overflow = overflow || item.overflow;
        if (overflow) w.string(l.name);
    }
    w.end_array();
    w.key("diagnostics").begin_array();
    for (const Diagnostic& d : r.diagnostics)
        w.begin_object().key("kind").string(diagnostic_kind_name(d.kind)).key("line").string(d.line).key("message").string(d.message).end_object();
    w.end_array();
    w.end_object();
    return out + "\n";
}

// Allowing degenerate answers changes only the status; the diagnostics are still there to be
// written.
int result_status(const CommandResult& result, bool allow_degenerate) {
    return result.diagnostics.empty() || allow_degenerate ? exit_status::ok : exit_status::degenerate;
}

// The text in where is put right before the message with nothing added, so it must bring its own
// separator; empty leaves no trace.
void write_diagnostics(const CommandResult& result, std::ostream& err, std::string_view where) {
    for (const Diagnostic& d : result.diagnostics)
        err << "fincalc " << result.command << " " << result.worksheet << ": " << where << d.message << "\n";
}

}  // namespace fincalc::host
