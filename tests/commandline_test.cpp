// commandLineArguments() in whole programs: in plain mode, without a screen,
// and in the console window on a virtual display, where the window
// toolkit's own options must reach the program as they were typed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "graphicsprogram.h"
#include "scoped.h"
#include "subprocess.h"
#include "xdisplay.h"

namespace {

// One run of the program: the arguments it is given, and the line it must print, which is their
// count followed by each argument in brackets.
struct Row {
    std::vector<std::string> arguments;
    std::string output;
};

// The brackets make an empty argument visible as [] and show that "two words" arrived as one. The
// console window test names its transcripts by the number of arguments, so each row needs a count
// of its own; here they are 0, 2, 4 and 8.
const std::vector<Row> kRows = {
    {{}, "0\n"},
    {{"scores.txt", "3"}, "2 [scores.txt] [3]\n"},
    {{"two words", "", "caf\xc3\xa9", "--"}, "4 [two words] [] [caf\xc3\xa9] [--]\n"},
    {{"-platform", "offscreen", "-display", ":99", "-style", "fusion", "-geometry", "9x9"},
     "8 [-platform] [offscreen] [-display] [:99] [-style] [fusion] [-geometry] [9x9]\n"},
};

std::vector<std::string> commandOf(const Row& row) {
    std::vector<std::string> command = {COMMANDLINE_PROGRAM};
    command.insert(command.end(), row.arguments.begin(), row.arguments.end());
    return command;
}

TEST(CommandLine, ReachesMainInPlainMode) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        ProcessResult result = runProcess(commandOf(row), plainMode());
        EXPECT_EQ(result.standardOutput, row.output);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    }
}

TEST(CommandLine, ReachesMainWithoutAScreen) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        // X11 and Wayland clients find their screen through DISPLAY and WAYLAND_DISPLAY, so
        // neither is given a value.
        ProcessOptions options;
        options.environment["NOCONSOLE"] = std::nullopt;
        options.environment["DISPLAY"] = std::nullopt;
        options.environment["WAYLAND_DISPLAY"] = std::nullopt;
        ProcessResult result = runProcess(commandOf(row), options);
        EXPECT_EQ(result.standardOutput, row.output);
        EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    }
}

// The text the console showed: the output runs of its transcript, escapes kept.
std::string consoleOutput(const std::string& transcript) {
    // A run ends at a quote followed by a real line break. An escaped \n inside it is two
    // characters and does not end it, so a transcript line output "0\n" yields 0 and the two
    // characters \n.
    std::string output;
    const std::string start = "output \"";
    for (size_t at = transcript.find(start); at != std::string::npos;
         at = transcript.find(start, at + 1)) {
        size_t end = transcript.find("\"\n", at + start.size());
        output += transcript.substr(at + start.size(), end - at - start.size());
    }
    return output;
}

TEST(CommandLine, ReachesMainInTheConsoleWindow) {
    VirtualDisplay server;
    ASSERT_FALSE(server.name.empty()) << "Xvfb did not start";
    TemporaryFolder folder("commandline_test");
    for (const Row& row : kRows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        // A file for each row keeps the finish mark of an earlier run from satisfying the wait
        // below.
        std::string transcript = folder / ("transcript" + std::to_string(row.arguments.size()));
        GraphicsProgram program(server, COMMANDLINE_PROGRAM, {{"CONSOLE_TRANSCRIPT", transcript}},
                                row.arguments);
        // The program runs on its own, so the transcript is polled until the finish mark appears;
        // only then is the signal sent and the output read.
        EXPECT_TRUE(waitFor([&] {
            return fileContents(transcript).find("[Program finished") != std::string::npos;
        })) << program.log();
        EXPECT_EQ(program.stopWith(SIGTERM), SIGTERM);
        std::string shown = consoleOutput(fileContents(transcript));
        // The transcript keeps escapes, so the final line break of the expected output is replaced
        // by a backslash and an n. Only the start of the shown text is compared, which leaves room
        // for whatever the console shows afterwards.
        std::string expected = row.output.substr(0, row.output.size() - 1) + "\\n";
        EXPECT_EQ(shown.substr(0, expected.size()), expected);
    }
}

}  // namespace
