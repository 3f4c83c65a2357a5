#pragma once
// Whole-file reads and writes, byte for byte (no text-mode translation: the
// formats spell out their own CR LF). Paths are in the local code page.
#include <string>
#include <string_view>

// Creates or empties the file and writes all bytes in one write.
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Replaces the file whole: the bytes go to a file beside it (path +
// tempSuffix), which is then moved over it, so that a reader never sees half
// a file. When this fails the old file is left as it was and no temporary
// file stays.
bool ReplaceWholeFile(const std::string& path, const std::string& bytes, const std::string& tempSuffix = ".tmp");
// Appends all bytes in one write at the file's end, creating the file if needed.
bool AppendToFile(const std::string& path, const std::string& bytes);
// False when the file cannot be opened or read; `bytes` is then empty.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Up to `most` bytes from `offset` on (fewer near the end, none past it), and
// the file's size. False when the file cannot be opened or read; `bytes` is
// then empty.
bool ReadFilePart(const std::string& path, std::size_t offset, std::size_t most, std::string& bytes,
                  std::size_t& fileSize);

// The lines of a text: a line ends at LF, a CR right before the LF is
// dropped; a last line without LF is a line too; an empty text has none.
// A zero byte inside a line is kept. Each line is a view into the text.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t lf = text.find('\n', from);
        const std::size_t end = lf == std::string::npos ? text.size() : lf;
        std::size_t stop = end;
        if (lf != std::string::npos && stop > from && text[stop - 1] == '\r') {
            --stop;
        }
        visit(text.substr(from, stop - from));
        from = end + 1;
    }
}
