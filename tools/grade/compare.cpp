/*
 * Judges a test's printed text and its pictures against the reference's, with verdicts that stay
 * "same" until a mismatch is found. Text is cut into lines, which are compared in order with the
 * expected lines or matched against patterns, as the test's rule says; the first mismatch becomes
 * the message. Pictures are brought to one pixel format, compared pixel by pixel and, when a path
 * is given, drawn into a three-panel picture of the differences. Nothing is kept between calls.
 */
#include "compare.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace grade {
namespace {

// A newline at the very end adds no empty line: "a\nb\n" and "a\nb" both give two lines, a loss
// that compareOutput makes up for.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Stripping "\r" too makes a line ended by "\r\n" equal to one ended by "\n".
std::string withoutTrailingSpace(const std::string& line) {
    size_t end = line.find_last_not_of(" \t\r");
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

// Lines without their trailing white space, and without empty lines at the end.
std::vector<std::string> trimmedLines(const std::string& text) {
    std::vector<std::string> lines = linesOf(text);
    // Trimming comes first, so that last lines of mere blanks are empty when the loop below drops
    // them: "a \n \n" leaves only "a".
    for (std::string& line : lines) line = withoutTrailingSpace(line);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// A line of a report: the text cut to a readable length.
std::string shown(const std::string& line) {
    const size_t kLongest = 200;
    return line.size() <= kLongest ? line : line.substr(0, kLongest) + "...";
}

OutputVerdict firstDifference(const std::vector<std::string>& expected,
                              const std::vector<std::string>& actual) {
    OutputVerdict verdict;
    size_t common = std::min(expected.size(), actual.size());
    size_t line = 0;
    while (line < common && expected[line] == actual[line]) ++line;
    // Both lists ending together means no difference, also when both are empty. Past this line at
    // most one list has ended, so the branches below index only the list that still has this line.
    if (line == expected.size() && line == actual.size()) return verdict;
    verdict.same = false;
    verdict.line = int(line + 1);
    if (line >= actual.size())
        verdict.message = "line " + std::to_string(line + 1) + " is missing: expected \"" +
                          shown(expected[line]) + "\"";
    else if (line >= expected.size())
        verdict.message =
            "line " + std::to_string(line + 1) + " is extra: \"" + shown(actual[line]) + "\"";
    else
        verdict.message = "line " + std::to_string(line + 1) + ": expected \"" +
                          shown(expected[line]) + "\", got \"" + shown(actual[line]) + "\"";
    return verdict;
}

// Pattern i is held against line i, up to the longer list's end, so a surplus line or pattern is a
// mismatch too.
OutputVerdict matchLines(const std::vector<std::string>& patterns,
                         const std::vector<std::string>& lines) {
    OutputVerdict verdict;
    for (size_t i = 0; i < std::max(patterns.size(), lines.size()); ++i) {
        std::string problem;
        if (i >= lines.size())
            problem = "is missing: expected a match of /" + patterns[i] + "/";
        else if (i >= patterns.size())
            problem = "is extra: \"" + shown(lines[i]) + "\"";
        else {
            // Anchoring makes the pattern cover the whole line: "ab" does not match "cab".
            QRegularExpression pattern(
                QRegularExpression::anchoredPattern(QString::fromStdString(patterns[i])));
            if (!pattern.isValid())
                problem = "has a pattern that is no regular expression: /" + patterns[i] + "/";
            else if (!pattern.match(QString::fromStdString(lines[i])).hasMatch())
                problem = "\"" + shown(lines[i]) + "\" does not match /" + patterns[i] + "/";
        }
        if (problem.empty()) continue;
        verdict.same = false;
        verdict.line = int(i + 1);
        verdict.message = "line " + std::to_string(i + 1) + " " + problem;
        return verdict;
    }
    return verdict;
}

// The largest channel difference counts, not the sum: (10, 20, 30) and (12, 15, 30) with equal
// alpha are 5 apart.
int channelDistance(QRgb a, QRgb b) {
    int red = std::abs(qRed(a) - qRed(b));
    int green = std::abs(qGreen(a) - qGreen(b));
    int blue = std::abs(qBlue(a) - qBlue(b));
    return std::max({red, green, blue, std::abs(qAlpha(a) - qAlpha(b))});
}

// The expected picture, the submitted one and the expected one faded with
// every differing pixel in red, side by side with a gap between them.
void writeDiff(const QImage& expected, const QImage& actual, const QImage& marks,
               const std::string& path) {
    const int kGap = 8;
    int width = expected.width() + actual.width() + marks.width() + 2 * kGap;
    int height = std::max({expected.height(), actual.height(), marks.height()});
    QImage diff(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; the grey fills the gaps and the space below a shorter
    // picture.
    diff.fill(QColor(128, 128, 128));
    QPainter painter(&diff);
    painter.drawImage(0, 0, expected);
    painter.drawImage(expected.width() + kGap, 0, actual);
    painter.drawImage(expected.width() + actual.width() + 2 * kGap, 0, marks);
    // Drawing must be finished before the image is saved.
    painter.end();
    diff.save(QString::fromStdString(path), "PNG");
}

}  // namespace

OutputVerdict compareOutput(const TestCase& test, const std::string& expected,
                            const std::string& output) {
    switch (test.output) {
        case OutputRule::Ignore:
            return {};
        case OutputRule::Regex:
            return matchLines(test.expectedLines, linesOf(output));
        case OutputRule::TrailingSpace:
            return firstDifference(trimmedLines(expected), trimmedLines(output));
        case OutputRule::Exact:
            break;
    }
    OutputVerdict verdict = firstDifference(linesOf(expected), linesOf(output));
    if (verdict.same && expected != output) {
        verdict.same = false;
        verdict.line = int(linesOf(output).size());
        verdict.message = "the output differs in its line ends or its last newline";
    }
    return verdict;
}

PictureVerdict comparePictures(const TestCase& test, const std::string& expectedPath,
                               const std::string& actualPath, const std::string& diffPath) {
    PictureVerdict verdict;
    QImage expected(QString::fromStdString(expectedPath));
    QImage actual(QString::fromStdString(actualPath));
    // QImage is null for a file it cannot load, so an unreadable picture counts as missing too.
    if (actual.isNull()) {
        verdict.same = false;
        verdict.missing = true;
        verdict.message = "no picture was written";
        return verdict;
    }
    // The loop below reads scan lines as QRgb values, which needs this 32-bit format in both
    // pictures.
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    actual = actual.convertToFormat(QImage::Format_ARGB32);
    if (expected.size() != actual.size()) {
        verdict.same = false;
        // With unequal sizes the whole expected area counts as differing, whatever the tolerance:
        // 640 x 480 gives 307200.
        verdict.differing = long(expected.width()) * expected.height();
        verdict.message = "the picture is " + std::to_string(actual.width()) + " x " +
                          std::to_string(actual.height()) + ", expected " +
                          std::to_string(expected.width()) + " x " +
                          std::to_string(expected.height());
        if (!diffPath.empty()) writeDiff(expected, actual, QImage(), diffPath);
        return verdict;
    }
    // The copy shares its pixels with expected until scanLine() detaches it, so marking leaves
    // expected unchanged.
    QImage marks = expected;
    for (int y = 0; y < expected.height(); ++y) {
        const QRgb* want = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        const QRgb* got = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        QRgb* mark = reinterpret_cast<QRgb*>(marks.scanLine(y));
        for (int x = 0; x < expected.width(); ++x) {
            bool differs = channelDistance(want[x], got[x]) > test.toleranceDistance;
            verdict.differing += differs;
            // The fading maps each channel from 0..255 to 192..255, so black becomes light grey
            // and white stays white.
            mark[x] = differs ? qRgb(255, 0, 0)
                              : qRgb(192 + qRed(want[x]) / 4, 192 + qGreen(want[x]) / 4,
                                     192 + qBlue(want[x]) / 4);
        }
    }
    // A picture within the tolerance passes but still gets the message with its pixel count.
    verdict.same = verdict.differing <= test.tolerancePixels;
    if (verdict.differing > 0)
        verdict.message = std::to_string(verdict.differing) + " pixel" +
                          (verdict.differing == 1 ? "" : "s") + " differ" +
                          (verdict.differing == 1 ? "s" : "");
    if (!verdict.same && !diffPath.empty()) writeDiff(expected, actual, marks, diffPath);
    return verdict;
}

}  // namespace grade
