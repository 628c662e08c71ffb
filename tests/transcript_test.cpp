#include "transcript.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(TranscriptLine, QuotesTheTextAndEscapesWhatWouldBreakTheLine) {
    struct Row {
        std::string text;
        std::string line;
    };
    const Row rows[] = {
        {"plain text", "output \"plain text\"\n"},
        {"back\\slash \"quoted\"", "output \"back\\\\slash \\\"quoted\\\"\"\n"},
        {"two\nlines\tand a tab", "output \"two\\nlines\\tand a tab\"\n"},
        {std::string("\x01\x1f\r\0", 4), "output \"\\x01\\x1f\\x0d\\x00\"\n"},
        {"caf\xC3\xA9 \x7f", "output \"caf\xC3\xA9 \x7f\"\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(transcriptLine("output", row.text), row.line) << row.text;
}

TEST(TranscriptFile, StartsEmptyAndAppendsInOrder) {
    std::string path = "/tmp/transcript_test." + std::to_string(getpid());
    std::ofstream(path) << "old content\n";
    {
        TranscriptFile file(path);
        file.append("output", "a\n");
        file.append("input", "");
        file.appendLines("completed 1\n");
        file.append("error", "b");
    }
    std::stringstream content;
    content << std::ifstream(path).rdbuf();
    EXPECT_EQ(content.str(), "output \"a\\n\"\ncompleted 1\nerror \"b\"\n");
    std::remove(path.c_str());
}

}  // namespace
