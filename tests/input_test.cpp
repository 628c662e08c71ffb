// The readers of input.h in whole programs: in plain mode, without a screen,
// from an event script's input lines, and in the console window on a virtual
// display, where the lines also go into the record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphicsprogram.h"
#include "subprocess.h"
#include "xdisplay.h"

namespace {

namespace fs = std::filesystem;

const std::string kBadThenGood = "forty\n 42 \nabc\n1e3\nmaybe\nNO\n\n";
const std::string kBadThenGoodOutput =
    "Integer: Please enter an integer.\nInteger: Real: Please enter a number.\nReal: "
    "Yes or no? Please answer yes or no.\nYes or no? Line: got 42 1000 no []\n";

struct Row {
    std::string input;
    std::string output;
    std::string error;
};

const std::vector<Row> kRows = {
    {"42\n2.5\ny\nhello, world\n",
     "Integer: Real: Yes or no? Line: got 42 2.5 yes [hello, world]\n", ""},
    {kBadThenGood, kBadThenGoodOutput, ""},
    {"9999999999\n-7\n.5.\n-0.25\nyes please\n Yes \n  spaced  \n",
     "Integer: Please enter an integer.\nInteger: Real: Please enter a number.\nReal: Yes or no? "
     "Please answer yes or no.\nYes or no? Line: got -7 -0.25 yes [  spaced  ]\n",
     ""},
    {"1\n2\nn\nno newline at the end",
     "Integer: Real: Yes or no? Line: got 1 2 no [no newline at the end]\n", ""},
    {"", "Integer: ", "Error: readInteger: the input ended before an answer\n"},
    {"x\n", "Integer: Please enter an integer.\nInteger: ",
     "Error: readInteger: the input ended before an answer\n"},
    {"1\n", "Integer: Real: ", "Error: readReal: the input ended before an answer\n"},
    {"1\n2\nx\n", "Integer: Real: Yes or no? Please answer yes or no.\nYes or no? ",
     "Error: readYesOrNo: the input ended before an answer\n"},
    {"1\n2\ny\n",
     "Integer: Real: Yes or no? Line: ", "Error: readLine: the input ended before an answer\n"},
};

// The run's output and status as the row says, and its error on standard
// error. Without a screen the program runs by the console's rules, which
// add what the start-up says and the failure's place around the error line.
void expectRun(const ProcessResult& result, const Row& row, bool consoleRules = false) {
    EXPECT_EQ(result.standardOutput, row.output);
    if (consoleRules) {
        EXPECT_EQ(result.standardError.find("Error: ") == std::string::npos, row.error.empty())
            << result.standardError;
        EXPECT_NE(result.standardError.find(row.error), std::string::npos) << result.standardError;
    } else {
        EXPECT_EQ(result.standardError, row.error);
    }
    EXPECT_EQ(result.exitStatus, row.error.empty() ? 0 : 1);
}

TEST(InputReaders, AskAgainInPlainMode) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.input);
        expectRun(runProcess({INPUT_PROGRAM}, plainMode(row.input)), row);
    }
}

// Without NOCONSOLE and without a display the program runs in the terminal
// by the console's rules.
TEST(InputReaders, AskAgainWithoutAScreen) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.input);
        ProcessOptions options;
        options.input = row.input;
        options.environment["NOCONSOLE"] = std::nullopt;
        options.environment["DISPLAY"] = std::nullopt;
        options.environment["WAYLAND_DISPLAY"] = std::nullopt;
        expectRun(runProcess({INPUT_PROGRAM}, options), row, true);
    }
}

class ScratchFolder : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/input_test.XXXXXX";
        folder = mkdtemp(pattern);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A script of one input line for each line of text.
    fs::path scriptOf(const std::string& text) const {
        fs::path script = folder / "script.txt";
        std::ofstream out(script);
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) out << "input " << line << "\n";
        return script;
    }

    fs::path folder;
};

using ScriptedInput = ScratchFolder;

// The script's input lines are all of standard input; its end is the input's end.
TEST_F(ScriptedInput, AsksAgainAndEndsWithTheScript) {
    for (const Row& row : kRows) {
        if (row.input.empty() || row.input.back() != '\n') continue;
        SCOPED_TRACE(row.input);
        ProcessOptions options = plainMode("not from the script\n");
        options.environment["GWINDOW_EVENTS"] = scriptOf(row.input).string();
        expectRun(runProcess({INPUT_PROGRAM}, options), row);
    }
}

// The text of the output runs of a transcript, with its escapes.
std::string outputOf(const std::string& transcript) {
    std::istringstream lines(transcript);
    std::string output;
    for (std::string line; std::getline(lines, line);) {
        const std::string start = "output \"";
        if (line.rfind(start, 0) == 0 && line.size() > start.size()) {
            output += line.substr(start.size(), line.size() - start.size() - 1);
        }
    }
    return output;
}

std::string escapedNewlines(std::string text) {
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
        text.replace(at, 1, "\\n");
    }
    return text;
}

class InputInTheConsole : public ScratchFolder {
protected:
    static void SetUpTestSuite() { server = new VirtualDisplay; }
    static void TearDownTestSuite() { delete server; }
    static inline VirtualDisplay* server = nullptr;
};

// The script's lines are typed into the console window, which shows and
// sends them as a person's, and records them.
TEST_F(InputInTheConsole, AsksAgainAndRecordsTheLines) {
    ASSERT_FALSE(server->name.empty()) << "Xvfb did not start";
    fs::path transcript = folder / "transcript", record = folder / "record.txt";
    GraphicsProgram program(*server, INPUT_PROGRAM,
                            {{"GWINDOW_EVENTS", scriptOf(kBadThenGood).string()},
                             {"CONSOLE_TRANSCRIPT", transcript.string()},
                             {"GWINDOW_RECORD", record.string()}});
    const std::string finished = "[Program finished -- Hit RETURN to exit] ";
    ASSERT_TRUE(waitFor([&] {
        return fileContents(transcript.string()).find(finished) != std::string::npos;
    })) << program.log();
    EXPECT_EQ(program.stopWith(SIGTERM), SIGTERM) << program.log();
    EXPECT_EQ(outputOf(fileContents(transcript.string())),
              escapedNewlines(kBadThenGoodOutput + "\n\n" + finished));
    std::string recorded;
    std::istringstream lines(fileContents(record.string()));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("input", 0) == 0) recorded += line + "\n";
    }
    EXPECT_EQ(recorded,
              "input forty\ninput  42 \ninput abc\ninput 1e3\ninput maybe\ninput NO\ninput \n");
}

}  // namespace
