#pragma once
// Whole-file reads and the atomic replacement of a file, for the files the
// command line names.
#include <cstddef>
#include <string>

namespace fincalc::host {

enum class ReadResult { ok, missing, failed };

// Reads the whole file at path into text (at most limit bytes; a longer file
// fails). why says what went wrong ("PATH: reason").
ReadResult read_whole_file(const std::string& path, std::string& text, std::string& why,
                           std::size_t limit = std::size_t{16} << 20);
// The same from an open descriptor, read from its start; path names it in why.
ReadResult read_whole_descriptor(int fd, const std::string& path, std::string& text, std::string& why,
                                 std::size_t limit = std::size_t{16} << 20);

// The file a path finally names: symbolic links followed one by one, also
// a last one whose target does not exist yet (that target is then the
// answer), so that a file made or replaced there keeps the links. A path
// that is no link is its own target.
std::string final_target(const std::string& path);

// The directory a path lies in ("." for a bare name).
std::string directory_of(const std::string& path);

// Whether a new file can be made in dir, tried by making one that never gets
// a name (or, where the file system cannot, one that is removed at once);
// false with why.
bool can_make_file_in(const std::string& dir, std::string& why);

// Replaces the file at path with text so that at every moment the path holds
// either the old file whole or the new one: the text goes to a new temporary
// file in the same directory (created exclusively, mode 0600), is flushed to
// the disk, and the temporary file is renamed over path; then the directory
// is flushed. A symbolic link at path is followed (see final_target): the
// file it names is replaced or made, and the link stays. between_write_and_rename,
// when given, is called with context after the flush and before the rename
// (tests stop the writer there). false with why when the file could not be
// replaced; the old file is then untouched and no temporary file is left.
bool replace_file(const std::string& path, const std::string& text, std::string& why,
                  void (*between_write_and_rename)(void*) = nullptr, void* context = nullptr);

// Removes the temporary files that replace_file makes for target and that a
// run killed between the write and the rename left behind. Only call it
// while no other replacement of target can be under way (under its lock).
void remove_left_temporaries(const std::string& target);

// Moves the file at path out of the way under the first free name of
// PATH.bad, PATH.bad.1, PATH.bad.2, ..., never over an existing file; aside
// is the name taken. false with why.
bool set_aside(const std::string& path, std::string& aside, std::string& why);

}  // namespace fincalc::host
