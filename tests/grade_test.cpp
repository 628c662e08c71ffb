// The grader's parts that need no program to run: the test file, the
// comparison of output and of pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <stdexcept>
#include <string>

#include "compare.h"
#include "testfile.h"

namespace {

using grade::OutputRule;
using grade::TestCase;

// Tests the grader's parsing and comparing inside the test process, without building or starting a
// program. Text goes through parse() into TestCase values, while the comparison tests fill a
// TestCase by hand and check the verdict's fields. A refused test file arrives as
// std::runtime_error, whose text is checked from its start. The picture tests write small PNG
// files to a temporary folder, because comparePictures takes paths. The name tests.txt that
// parse() hands over is what heads the expected error messages.
std::vector<TestCase> parse(const std::string& text) {
    return grade::parseTestFile(text, "tests.txt", ".");
}

TEST(GradeTestFile, ReadsEverySetting) {
    std::vector<TestCase> tests = parse(
        "# a comment\n"
        "test first\n"
        "  timeout 2.5\n"
        "  memory 512\n"
        "  env PAINT_TICKS=5\n"
        "  env EMPTY=\n"
        "  args --level  2\n"
        "  output trailing-space\n"
        "  status ignore\n"
        "  pictures ignore\n"
        "  tolerance 12 3\n"
        "  points 4\n"
        "  script\n"
        "    # kept: the script's own comment\n"
        "    click 1 2\n"
        "    snapshot one.png\n"
        "  end\n"
        "\n"
        "test second\n"
        "  clock script\n"
        "  output regex\n"
        "  expect Hello, .*!\n");
    ASSERT_EQ(tests.size(), 2u);
    const TestCase& first = tests[0];
    EXPECT_EQ(first.name, "first");
    EXPECT_EQ(first.line, 2);
    EXPECT_DOUBLE_EQ(first.timeoutSeconds, 2.5);
    EXPECT_EQ(first.memoryMegabytes, 512);
    ASSERT_EQ(first.env.size(), 2u);
    EXPECT_EQ(first.env[0], std::make_pair(std::string("PAINT_TICKS"), std::string("5")));
    // "env EMPTY=" keeps the variable with an empty value; only a missing name, as in "env =x"
    // below, is refused.
    EXPECT_EQ(first.env[1], std::make_pair(std::string("EMPTY"), std::string()));
    // The two spaces between the arguments in the text must not yield an empty argument between
    // them.
    EXPECT_EQ(first.arguments, (std::vector<std::string>{"--level", "2"}));
    EXPECT_EQ(first.output, OutputRule::TrailingSpace);
    EXPECT_FALSE(first.compareStatus);
    EXPECT_FALSE(first.comparePictures);
    EXPECT_EQ(first.tolerancePixels, 12);
    EXPECT_EQ(first.toleranceDistance, 3);
    EXPECT_DOUBLE_EQ(first.points, 4);
    // The script is kept as written, with its indentation and its own # line, which the file's
    // comment rule must not remove. Only the closing "end" line is left out.
    EXPECT_EQ(first.script,
              "    # kept: the script's own comment\n    click 1 2\n    snapshot one.png\n");
    // Snapshot names are gathered from the script's own lines; no setting lists them.
    EXPECT_EQ(first.snapshots, std::vector<std::string>{"one.png"});
    const TestCase& second = tests[1];
    EXPECT_EQ(second.output, OutputRule::Regex);
    EXPECT_EQ(second.expectedLines, std::vector<std::string>{"Hello, .*!"});
    EXPECT_TRUE(second.compareStatus);
    // The second test sets no timeout, so this pins the default of 10 seconds.
    EXPECT_DOUBLE_EQ(second.timeoutSeconds, 10);
    EXPECT_FALSE(first.scriptClock);
    EXPECT_TRUE(second.scriptClock);
    // With no script block, "clock script" alone still gives a script that consists of that one
    // line.
    EXPECT_EQ(second.script, "clock script\n");
}

struct BadFile {
    const char* text;
    const char* message;
};

TEST(GradeTestFile, RefusesWhatItCannotReadWithTheLine) {
    const BadFile rows[] = {
        {"", "tests.txt, line 0: no test in the file"},
        {"timeout 3\n", "tests.txt, line 1: a setting before the first \"test NAME\" line"},
        {"test\n", "tests.txt, line 1: a test needs a name: test NAME"},
        {"test ../up\n", "tests.txt, line 1: a test's name is letters, digits"},
        {"test a\ntest a\n", "tests.txt, line 2: a second test named a"},
        {"test a\n  colour red\n", "tests.txt, line 2: unknown setting \"colour\""},
        {"test a\n  timeout 0\n", "tests.txt, line 2: timeout wants a number above 0: 0"},
        {"test a\n  timeout soon\n",
         "tests.txt, line 2: timeout wants a number of at least 0: soon"},
        {"test a\n  points -1\n", "tests.txt, line 2: points wants a number of at least 0: -1"},
        {"test a\n  env =x\n", "tests.txt, line 2: env wants NAME=VALUE: =x"},
        {"test a\n  args\n", "tests.txt, line 2: args wants at least one argument"},
        {"test a\n  clock fast\n", "tests.txt, line 2: clock is script or real: fast"},
        {"test a\n  output fuzzy\n",
         "tests.txt, line 2: output is exact, trailing-space, regex or ignore"},
        {"test a\n  status maybe\n", "tests.txt, line 2: status is compare or ignore: maybe"},
        {"test a\n  tolerance 1 300\n", "tests.txt, line 2: a colour distance is at most 255"},
        {"test a\n  output regex\n",
         "tests.txt, line 1: test a: \"output regex\" needs \"expect\" lines"},
        {"test a\n  expect x\n",
         "tests.txt, line 1: test a: \"expect\" lines go with \"output regex\""},
        {"test a\n  script\n    click 1 2\n", "tests.txt, line 2: the script has no line \"end\""},
        {"test a\n  script\n snapshot ../x.png\n  end\n",
         "tests.txt, line 1: test a: a snapshot the grader"},
        {"test a\n  script missing-file.txt\n",
         "tests.txt, line 2: cannot read the script missing-file.txt"},
    };
    for (const BadFile& row : rows) {
        SCOPED_TRACE(row.text);
        try {
            parse(row.text);
            // Reached only when parse() returned, which means that the bad text was taken as
            // valid.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test.
            // The rows may therefore stop before the part of a message that they don't pin down.
            EXPECT_EQ(std::string(e.what()).rfind(row.message, 0), 0u) << e.what();
        }
    }
}

TEST(GradeTestFile, TheScriptClockLineComesFirstOnce) {
    std::vector<TestCase> tests = parse(
        "test given\n  clock script\n  script\n  # first\n  clock script\n  wait 16\n  end\n"
        "test added\n  script\n  wait 16\n  end\n  clock script\n");
    // The script already has the clock line, after a comment, so nothing is added and the comment
    // stays in front.
    EXPECT_EQ(tests[0].script, "  # first\n  clock script\n  wait 16\n");
    // Here the setting follows the script block, and its line is still put before "wait 16". The
    // order of the settings in the file makes no difference.
    EXPECT_EQ(tests[1].script, "clock script\n  wait 16\n");
}

TEST(GradeTestFile, AFolderIsNoTestFile) {
    QTemporaryDir folder;
    // On Linux a folder can be opened for reading and only the read fails, so a check of the
    // opening alone would not notice it.
    EXPECT_THROW(grade::readTestFile(folder.path().toStdString()), std::runtime_error);
}

// One comparison and its verdict: line is the first differing line, counted from 1, or 0 when the
// outputs agree.
struct OutputRow {
    OutputRule rule;
    const char* expected;
    const char* output;
    bool same;
    int line;
};

TEST(GradeOutput, EachRuleFindsTheFirstDifferingLine) {
    const OutputRow rows[] = {
        {OutputRule::Exact, "a\nb\n", "a\nb\n", true, 0},
        {OutputRule::Exact, "a\nb\n", "a\nc\n", false, 2},
        {OutputRule::Exact, "a\nb\n", "a\n", false, 2},
        {OutputRule::Exact, "a\n", "a\nb\n", false, 2},
        {OutputRule::Exact, "a\n", "a", false, 1},
        {OutputRule::Exact, "a \n", "a\n", false, 1},
        {OutputRule::TrailingSpace, "a \nb\n", "a\nb  \n\n\n", true, 0},
        {OutputRule::TrailingSpace, "a\nb\n", " a\nb\n", false, 1},
        {OutputRule::Ignore, "a\n", "anything\n", true, 0},
    };
    for (const OutputRow& row : rows) {
        SCOPED_TRACE(std::string(row.expected) + " | " + row.output);
        TestCase test;
        test.output = row.rule;
        grade::OutputVerdict verdict = grade::compareOutput(test, row.expected, row.output);
        EXPECT_EQ(verdict.same, row.same) << verdict.message;
        EXPECT_EQ(verdict.line, row.line);
        // The message must be empty exactly when the outputs agree.
        EXPECT_EQ(verdict.message.empty(), row.same);
    }
}

TEST(GradeOutput, RegexLinesMatchWholeLines) {
    TestCase test;
    test.output = OutputRule::Regex;
    // One pattern for each line of output. The expected text passed below is empty, as the
    // patterns take its place.
    test.expectedLines = {"Hello, [A-Z][a-z]+!", "\\d+ squares"};
    EXPECT_TRUE(grade::compareOutput(test, "", "Hello, Ada!\n12 squares\n").same);
    grade::OutputVerdict partial =
        grade::compareOutput(test, "", "Hello, Ada!\n12 squares and more\n");
    EXPECT_FALSE(partial.same);
    EXPECT_EQ(partial.line, 2);
    // Too few lines differ at the first pattern left without a line, here 2; too many differ at
    // the first line left without a pattern, 3 in the next check.
    EXPECT_EQ(grade::compareOutput(test, "", "Hello, Ada!\n").line, 2);
    EXPECT_EQ(grade::compareOutput(test, "", "Hello, Ada!\n3 squares\nextra\n").line, 3);
    // The output equals the broken pattern, so a fallback to plain comparison would pass
    // unnoticed; the verdict has to name the pattern as the problem.
    test.expectedLines = {"("};
    EXPECT_NE(grade::compareOutput(test, "", "(\n").message.find("no regular expression"),
              std::string::npos);
}

class GradePictures : public testing::Test {
protected:
    // A 6 x 4 white picture with its pixels at points set to colour.
    std::string picture(const std::string& name,
                        std::initializer_list<std::pair<QPoint, QRgb>> points) {
        // PNG is lossless and this format has no transparency, so the colours set here come back
        // unchanged when the file is read.
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        for (const auto& [point, colour] : points) image.setPixel(point, colour);
        std::string path = path_(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }
    std::string path_(const std::string& name) {
        return folder_.filePath(QString::fromStdString(name)).toStdString();
    }

    // Each test has its own fixture object and so its own folder, which is deleted with it; names
    // such as expected.png can't clash.
    QTemporaryDir folder_;
};

TEST_F(GradePictures, CountsThePixelsBeyondTheDistanceAndMarksExactlyThose) {
    std::string expected = picture("expected.png", {});
    std::string actual = picture(
        "actual.png",
        {{{1, 1}, qRgb(0, 0, 0)}, {{4, 2}, qRgb(255, 0, 0)}, {{5, 3}, qRgb(250, 250, 250)}});
    TestCase test;
    // The pixel at 5, 3 is 250 against 255 in all three channels, a difference of 5, and must
    // still be allowed. The bound is therefore inclusive and the channels' differences are not
    // added up. Only the black and the red pixel count, which gives 2.
    test.toleranceDistance = 5;
    std::string diffPath = path_("diff.png");
    grade::PictureVerdict verdict = grade::comparePictures(test, expected, actual, diffPath);
    EXPECT_FALSE(verdict.same);
    EXPECT_EQ(verdict.differing, 2);
    EXPECT_EQ(verdict.message, "2 pixels differ");

    QImage diff(QString::fromStdString(diffPath));
    ASSERT_FALSE(diff.isNull());
    const int panel = 6 + 8;  // a picture and the gap after it
    // Three pictures of 6 and two gaps of 8 make 34 pixels in width; the third picture starts at 2
    // * 14 = 28.
    EXPECT_EQ(diff.size(), QSize(3 * 6 + 2 * 8, 4));
    EXPECT_EQ(diff.pixel(panel + 1, 1), qRgb(0, 0, 0));  // the submitted picture in the middle
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            // Pure red is the mark. The submitted pixel at 4, 2 is red as well, but that one lies
            // in the middle picture; this looks at the third.
            bool marked = diff.pixel(2 * panel + x, y) == qRgb(255, 0, 0);
            EXPECT_EQ(marked, (x == 1 && y == 1) || (x == 4 && y == 2));
        }

    // Two differing pixels with two allowed is a pass, so this bound is inclusive too.
    test.tolerancePixels = 2;
    EXPECT_TRUE(grade::comparePictures(test, expected, actual, "").same);
}

TEST_F(GradePictures, AMissingOrResizedPictureDiffers) {
    std::string expected = picture("expected.png", {});
    TestCase test;
    grade::PictureVerdict missing = grade::comparePictures(test, expected, path_("none.png"), "");
    EXPECT_TRUE(missing.missing);
    EXPECT_FALSE(missing.same);
    QImage small(3, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    // Without the file the next comparison would report a missing picture instead of a wrong size,
    // so the test stops here if saving fails.
    ASSERT_TRUE(small.save(QString::fromStdString(path_("small.png")), "PNG"));
    grade::PictureVerdict resized = grade::comparePictures(test, expected, path_("small.png"), "");
    EXPECT_FALSE(resized.same);
    EXPECT_EQ(resized.message, "the picture is 3 x 4, expected 6 x 4");
}

}  // namespace
