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

// Replaces the file at path with text so that at every moment the path holds
// either the old file whole or the new one: the text goes to a new temporary
// file in the same directory (created exclusively, mode 0600), is flushed to
// the disk, and the temporary file is renamed over path; then the directory
// is flushed. A symbolic link at path is followed: the file it names is
// replaced and the link stays. between_write_and_rename, when given, is
// called with context after the flush and before the rename (tests stop the
// writer there). false with why when the file could not be replaced; the old
// file is then untouched and no temporary file is left.
bool replace_file(const std::string& path, const std::string& text, std::string& why,
                  void (*between_write_and_rename)(void*) = nullptr, void* context = nullptr);

}  // namespace fincalc::host
