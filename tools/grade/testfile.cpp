/*
 * Turns the text of a test file into a list of checked test cases, and stops at the first fault
 * with an exception that names the place. A reader goes through the text once, line by line: a
 * "test" line opens a block, later settings change the newest block, and an inline script diverts
 * lines until its "end". Checks that depend on several settings wait until the block closes, so
 * settings may come in any order. Closing a block also settles its script text and takes the
 * snapshot names from it.
 */
#include "testfile.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace grade {
namespace {

std::string trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

// Names that can stand in a file name and a link as they are.
bool isPlainName(const std::string& name) {
    // With '/' refused below and no leading '.', a name cannot be "..", or lead out of the folder
    // it is put in.
    if (name.empty() || name[0] == '.' || name[0] == '-') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
            return false;
    return true;
}

// The first word of a line and the rest of it, both trimmed.
std::pair<std::string, std::string> splitWord(const std::string& line) {
    // Only the first gap splits: "tolerance 20 8" gives "tolerance" and "20 8". The line must come
    // in trimmed, or the first word would be empty.
    size_t space = line.find_first_of(" \t");
    if (space == std::string::npos) return {line, ""};
    return {line.substr(0, space), trim(line.substr(space))};
}

// Reads a regular file whole; a folder, a FIFO or a device is refused.
bool readFileText(const std::string& path, std::string& text) {
    struct stat info;
    // The type is checked before opening, because opening a FIFO could block until something
    // writes to it.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    // An empty file makes this insertion set the failure bit of the string stream, which is not
    // consulted: the result is an empty text and true.
    all << in.rdbuf();
    text = all.str();
    return true;
}

// A line without its surrounding blanks; empty for a comment.
std::string withoutComment(const std::string& raw) {
    std::string line = trim(raw);
    return line.empty() || line[0] == '#' ? "" : line;
}

std::string firstCommand(const std::string& script);

// Reads a test file line by line, with the place of each fault.
class Reader {
public:
    Reader(const std::string& name, const std::string& folder) : name_(name), folder_(folder) {}

    // Line number, open block and tests stay in the members afterwards, so a Reader serves for one
    // text only.
    std::vector<TestCase> read(const std::string& text) {
        std::istringstream lines(text);
        std::string raw;
        while (std::getline(lines, raw)) {
            ++lineNumber_;
            // This comes before comments are dropped, so an inline script keeps its own '#' lines,
            // blank lines and indentation.
            if (inlineScript_) {
                takeScriptLine(raw);
                continue;
            }
            std::string line = withoutComment(raw);
            if (!line.empty()) takeLine(line);
        }
        if (inlineScript_) fail(scriptLine_, "the script has no line \"end\"");
        // No further "test" line follows the last block to close it.
        finishTest();
        if (tests_.empty()) fail(lineNumber_, "no test in the file");
        return tests_;
    }

private:
    [[noreturn]] void fail(int line, const std::string& reason) const {
        throw std::runtime_error(name_ + ", line " + std::to_string(line) + ": " + reason);
    }

    void takeScriptLine(const std::string& raw) {
        if (trim(raw) == "end") {
            inlineScript_ = false;
            current().script = script_;
            return;
        }
        script_ += raw + "\n";
    }

    // The reference points into tests_ and holds only until beginTest adds another element.
    TestCase& current() {
        if (tests_.empty() || !open_)
            fail(lineNumber_, "a setting before the first \"test NAME\" line");
        return tests_.back();
    }

    void takeLine(const std::string& line) {
        auto [word, rest] = splitWord(line);
        // This must come before current(), which refuses a line while no block is open.
        if (word == "test") return beginTest(rest);
        TestCase& test = current();
        if (word == "script") return takeScript(test, rest);
        if (word == "timeout") return void(test.timeoutSeconds = positiveNumber(rest, word));
        if (word == "memory") return void(test.memoryMegabytes = long(positiveNumber(rest, word)));
        // Points may be 0, unlike the timeout and the memory.
        if (word == "points") return void(test.points = number(rest, word));
        if (word == "env") return takeEnv(test, rest);
        if (word == "args") return takeArguments(test, rest);
        if (word == "output") return takeOutputRule(test, rest);
        if (word == "expect") return test.expectedLines.push_back(rest);
        if (word == "status") return void(test.compareStatus = onOrOff(rest, word));
        if (word == "pictures") return void(test.comparePictures = onOrOff(rest, word));
        if (word == "tolerance") return takeTolerance(test, rest);
        if (word == "clock") return takeClock(test, rest);
        fail(lineNumber_, "unknown setting \"" + word + "\"");
    }

    void beginTest(const std::string& name) {
        // The previous block is closed while it is still the last element, so its faults are
        // reported before those of the new line.
        finishTest();
        if (name.empty()) fail(lineNumber_, "a test needs a name: test NAME");
        if (!isPlainName(name))
            fail(lineNumber_,
                 "a test's name is letters, digits, '.', '_' and '-', and does not begin with "
                 "'.': " +
                     name);
        for (const TestCase& test : tests_)
            if (test.name == name) fail(lineNumber_, "a second test named " + name);
        TestCase test;
        test.name = name;
        test.line = lineNumber_;
        tests_.push_back(test);
        open_ = true;
    }

    void finishTest() {
        if (tests_.empty() || !open_) return;
        TestCase& test = tests_.back();
        // Checked here and not on the "expect" line, since "output regex" may come after it in the
        // block.
        if (test.output == OutputRule::Regex && test.expectedLines.empty())
            fail(test.line, "test " + test.name + ": \"output regex\" needs \"expect\" lines");
        if (test.output != OutputRule::Regex && !test.expectedLines.empty())
            fail(test.line, "test " + test.name + ": \"expect\" lines go with \"output regex\"");
        // The line is added only if the script does not already begin with it; comments and blank
        // lines ahead of it do not count. An empty script becomes "clock script" alone.
        if (test.scriptClock && firstCommand(test.script) != "clock script")
            test.script = "clock script\n" + test.script;
        try {
            test.snapshots = snapshotNames(test.script);
        } catch (const std::runtime_error& e) {
            // snapshotNames knows no test file, so its reason gets the line where the block
            // begins, not the line within the script.
            fail(test.line, "test " + test.name + ": " + e.what());
        }
    }

    void takeScript(TestCase& test, const std::string& file) {
        if (file.empty()) {
            inlineScript_ = true;
            scriptLine_ = lineNumber_;
            script_.clear();
            return;
        }
        std::string path = file[0] == '/' ? file : folder_ + "/" + file;
        if (!readFileText(path, test.script)) fail(lineNumber_, "cannot read the script " + file);
    }

    void takeEnv(TestCase& test, const std::string& setting) {
        // The first '=' divides, so "A=b=c" sets A to "b=c", and "A=" gives an empty value.
        size_t equals = setting.find('=');
        if (equals == std::string::npos || equals == 0)
            fail(lineNumber_, "env wants NAME=VALUE: " + setting);
        test.env.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }

    // The program's arguments: words parted by white space, as they stand.
    void takeArguments(TestCase& test, const std::string& words) {
        std::istringstream in(words);
        // A later "args" line replaces an earlier one, whereas "env" lines add up. Quotes do not
        // group: "a b" in quotes is still two words.
        test.arguments.clear();
        for (std::string word; in >> word;) test.arguments.push_back(word);
        if (test.arguments.empty()) fail(lineNumber_, "args wants at least one argument");
    }

    void takeClock(TestCase& test, const std::string& clock) {
        if (clock != "script" && clock != "real")
            fail(lineNumber_, "clock is script or real: " + clock);
        test.scriptClock = clock == "script";
    }

    void takeOutputRule(TestCase& test, const std::string& rule) {
        if (rule == "exact")
            test.output = OutputRule::Exact;
        else if (rule == "trailing-space")
            test.output = OutputRule::TrailingSpace;
        else if (rule == "regex")
            test.output = OutputRule::Regex;
        else if (rule == "ignore")
            test.output = OutputRule::Ignore;
        else
            fail(lineNumber_, "output is exact, trailing-space, regex or ignore: " + rule);
    }

    void takeTolerance(TestCase& test, const std::string& rest) {
        auto [pixels, distance] = splitWord(rest);
        test.tolerancePixels = long(number(pixels, "tolerance"));
        // The distance may be left out: "tolerance 20" allows 20 pixels at distance 0. A third
        // word stays in the distance text and fails as a number.
        test.toleranceDistance = int(number(distance.empty() ? "0" : distance, "tolerance"));
        if (test.toleranceDistance > 255) fail(lineNumber_, "a colour distance is at most 255");
    }

    double number(const std::string& text, const std::string& setting) const {
        char* end = nullptr;
        errno = 0;
        double value = std::strtod(text.c_str(), &end);
        // Each test catches a different case: empty text leaves end on the final zero, "10s"
        // leaves it on the 's', "1e999" sets errno, and "inf" or "nan" parse without an error.
        // errno is cleared first because strtod does not reset it on success.
        if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < 0)
            fail(lineNumber_, setting + " wants a number of at least 0: " + text);
        return value;
    }

    double positiveNumber(const std::string& text, const std::string& setting) const {
        double value = number(text, setting);
        if (value <= 0) fail(lineNumber_, setting + " wants a number above 0: " + text);
        return value;
    }

    bool onOrOff(const std::string& text, const std::string& setting) const {
        if (text == "compare") return true;
        if (text == "ignore") return false;
        fail(lineNumber_, setting + " is compare or ignore: " + text);
    }

    std::string name_;
    std::string folder_;
    std::vector<TestCase> tests_;
    int lineNumber_ = 0;
    // Set by the first "test" line and true from then on.
    bool open_ = false;
    bool inlineScript_ = false;
    // Where the inline script began, so that a missing "end" is reported there and not at the end
    // of the file.
    int scriptLine_ = 0;
    std::string script_;
};

// The first line of a script that is not blank or a comment, trimmed.
std::string firstCommand(const std::string& script) {
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line))
        if (!withoutComment(line).empty()) return withoutComment(line);
    return "";
}

}  // namespace

std::vector<std::string> snapshotNames(const std::string& script) {
    std::vector<std::string> names;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        auto [word, file] = splitWord(trim(line));
        if (word != "snapshot") continue;
        if (!isPlainName(file))
            throw std::runtime_error(
                "a snapshot the grader compares has a plain file name (letters, digits, '.', '_', "
                "'-'): " +
                file);
        // Names keep the script's order, and a file written twice is listed twice.
        names.push_back(file);
    }
    return names;
}

std::vector<TestCase> parseTestFile(const std::string& text, const std::string& name,
                                    const std::string& folder) {
    return Reader(name, folder).read(text);
}

std::vector<TestCase> readTestFile(const std::string& path) {
    std::string text;
    if (!readFileText(path, text)) throw std::runtime_error(path + ": cannot be read");
    // "hw/tests.txt" looks for scripts in "hw", and a bare "tests.txt" in ".". For "/tests.txt"
    // the folder is empty, and the '/' added in takeScript makes it the root.
    size_t slash = path.rfind('/');
    return parseTestFile(text, path, slash == std::string::npos ? "." : path.substr(0, slash));
}

}  // namespace grade
