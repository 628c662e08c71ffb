/*
 * Checks the text form of transcript records, first as single lines from transcriptLine and then
 * as whole files written by TranscriptFile. The file tests write inside an inner block, so the
 * TranscriptFile is destroyed before its file is read back and compared.
 */
#include "transcript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(TranscriptLine, QuotesTheTextAndEscapesWhatWouldBreakTheLine) {
    struct Row {
        std::string text;
        std::string line;
    };
    // Control characters without a short escape become two hex digits, so a carriage return is
    // \x0d. The byte 7f and the UTF-8 bytes pass unchanged.
    const Row rows[] = {
        {"plain text", "output \"plain text\"\n"},
        {"back\\slash \"quoted\"", "output \"back\\\\slash \\\"quoted\\\"\"\n"},
        {"two\nlines\tand a tab", "output \"two\\nlines\\tand a tab\"\n"},
        {std::string("\x01\x1f\r\0", 4), "output \"\\x01\\x1f\\x0d\\x00\"\n"},
        {"caf\xC3\xA9 \x7f", "output \"caf\xC3\xA9 \x7f\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(transcriptLine("output", row.text), row.line) << row.text;
    }
}

TEST(TranscriptFile, StartsEmptyAndAppendsInOrder) {
    std::string path = "/tmp/transcript_test." + std::to_string(getpid());
    // Leaves something for the constructor to discard; the process id in the path keeps parallel
    // runs apart.
    std::ofstream(path) << "old content\n";
    {
        TranscriptFile file(path);
        file.append("output", "a\n");
        // Empty text leaves no record, so no input line is expected below.
        file.append("input", "");
        file.appendLines("completed 1\n");
        file.append("error", "b");
    }
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str(), "output \"a\\n\"\ncompleted 1\nerror \"b\"\n");
    std::remove(path.c_str());
}

// The records of one run do not depend on the pieces its text came in:
// consecutive text of one kind is one record, which ends where the kind
// changes, where input is sent, before state lines and at its size limit,
// between characters.
TEST(TranscriptFile, TextOfOneKindIsOneRecordWhateverItsPieces) {
    std::string path = "/tmp/transcript_test_records." + std::to_string(getpid());
    // One byte short of the limit: the two-byte character that follows does not fit and must start
    // the next record whole, not be split.
    std::string long_(TranscriptFile::kRecordBytes - 1, 'x');
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> pieces;
        std::string records;
    };
    const Row rows[] = {
        {"pieces of output",
         {{"output", "What is "}, {"output", "your"}, {"output", " name? "}},
         "output \"What is your name? \"\n"},
        {"kinds and input",
         {{"output", "a"}, {"error", "b"}, {"error", "c\n"}, {"input", "d\n"}, {"output", "e"}},
         "output \"a\"\nerror \"bc\\n\"\ninput \"d\\n\"\noutput \"e\"\n"},
        {"a state line ends the record",
         {{"output", "a"}, {"state", "completed 1\n"}, {"output", "b"}},
         "output \"a\"\ncompleted 1\noutput \"b\"\n"},
        {"the limit falls between characters",
         {{"output", long_}, {"output", "\xC3\xA9!"}},
         "output \"" + long_ + "\"\noutput \"\xC3\xA9!\"\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Each row reuses the path and relies on the constructor emptying the file.
            TranscriptFile file(path);
            for (const auto& [kind, text] : row.pieces) {
                // "state" is a marker of this table only: its text goes to appendLines, which
                // writes it without a kind or quotes.
                if (kind == "state") {
                    file.appendLines(text);
                } else {
                    file.append(kind, text);
                }
            }
        }
        std::stringstream content;
        content << std::ifstream(path).rdbuf();
        EXPECT_EQ(content.str(), row.records) << row.name;
    }
    std::remove(path.c_str());
}

}  // namespace
