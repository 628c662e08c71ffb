/*
 * transcript.h - the console's record for tests and graders, appended to a
 * file as text arrives (see the README for its lines).
 *
 *     TranscriptFile record("/tmp/run.txt");
 *     record.append("output", "hello\n");
 *     record.appendLines("completed 1\n");
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_TRANSCRIPT_H
#define SUPPORTLIB_TRANSCRIPT_H

#include <cstddef>
#include <string>

/// One line of the record: kind ("output", "error" or "input"), a space and
/// the UTF-8 text in double quotes, with \\, \", \n, \t and \xHH (for the
/// other bytes below 0x20) escaped, and a newline.
std::string transcriptLine(const std::string& kind, const std::string& text);

/// The most bytes that transcriptLine gives for a kind and a text of these
/// lengths.
constexpr size_t transcriptLineBytes(size_t kindLength, size_t textLength) {
    return kindLength + 4 * textLength + 4;
}

/// transcriptLine written into line, which holds transcriptLineBytes of
/// them, without allocating (safe in a signal handler); returns its length.
size_t transcriptLineInto(const char* kind, const char* text, size_t size, char* line);

/// A record file, emptied when opened and then only appended to, each line
/// in one write, so that what was recorded stays even if the process ends
/// at once. A file that cannot be opened or written is reported once
/// through reportUnwritableRecord (records.h), and nothing more is written.
class TranscriptFile {
public:
    /// Opens the file at path, empty.
    explicit TranscriptFile(const std::string& path);
    ~TranscriptFile();
    TranscriptFile(const TranscriptFile&) = delete;
    TranscriptFile& operator=(const TranscriptFile&) = delete;

    /// Appends transcriptLine(kind, text); nothing for empty text.
    void append(const std::string& kind, const std::string& text);
    /// Appends lines as they are.
    void appendLines(const std::string& lines);
    /// The open file's descriptor, or -1 when it could not be opened.
    int descriptor() const { return fd; }

private:
    void fail();

    std::string path;
    int fd;
    bool failed = false;
};

#endif
