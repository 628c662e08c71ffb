/*
 * transcript.h - the console's record for tests and graders, appended to a
 * file as text arrives (see the README for its lines).
 *
 *     TranscriptFile record("/tmp/run.txt");
 *     record.append("output", "hel");
 *     record.append("output", "lo\n");     // one record: output "hello\n"
 *     record.appendLines("completed 1\n");
 *
 * Free of the window toolkit.
 */
#ifndef SUPPORTLIB_TRANSCRIPT_H
#define SUPPORTLIB_TRANSCRIPT_H

#include <sys/types.h>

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

/// A record file, emptied when opened. Output and error text that follows
/// text of the same kind joins its record, so that one run gives the same
/// records whatever pieces its text arrived in: a record ends where the
/// kind changes, where input is sent, before state lines, and when it holds
/// kRecordBytes bytes (cut between characters). The open record is in the
/// file from its first text on, written again in its place, whole, as it
/// grows, so that what was recorded stays even if the process ends at once;
/// other lines are appended after it, each in one write. A file that cannot
/// be opened or written is reported once through reportUnwritableRecord
/// (records.h), and nothing more is written.
class TranscriptFile {
public:
    /// The most bytes of text one record holds.
    static constexpr size_t kRecordBytes = 4096;

    /// Opens the file at path, empty.
    explicit TranscriptFile(const std::string& path);
    ~TranscriptFile();
    TranscriptFile(const TranscriptFile&) = delete;
    TranscriptFile& operator=(const TranscriptFile&) = delete;

    /// Adds text of kind "output" or "error" to the record it joins, or
    /// appends an "input" record; nothing for empty text.
    void append(const std::string& kind, const std::string& text);
    /// Ends the open record, then appends lines as they are.
    void appendLines(const std::string& lines);
    /// The open file's descriptor, or -1 when it could not be opened; its
    /// offset is the end of what has been recorded.
    int descriptor() const { return fd; }

private:
    void endRecord();
    void writeAt(off_t at, const std::string& lines);
    void fail();

    std::string path;
    int fd;
    bool failed = false;
    off_t recordStart = 0;  // where the open record, and then what follows, is written
    std::string record;     // the open record's text
    bool recordIsError = false;
};

#endif
