// Whole graphics programs in the terminal: the window exists in memory only,
// no display is touched, and GWINDOW_SNAPSHOT keeps its picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "damagedpng.h"
#include "locales.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

// A scratch file name for a snapshot, removed again at the end.
class SnapshotFile {
public:
    SnapshotFile() {
        char pattern[] = "/tmp/snapshot.XXXXXX";
        int fd = mkstemp(pattern);
        close(fd);
        path = pattern;
        fs::remove(path);
    }
    ~SnapshotFile() { fs::remove(path); }
    QImage image() const { return QImage(QString::fromStdString(path.string()), "PNG"); }
    fs::path path;
};

// Plain mode with no display at all.
ProcessOptions withoutDisplay(const SnapshotFile& snapshot, const char* action = "") {
    ProcessOptions options = plainMode();
    options.environment["DISPLAY"] = std::nullopt;
    options.environment["WAYLAND_DISPLAY"] = std::nullopt;
    options.environment["GWINDOW_SNAPSHOT"] = snapshot.path.string();
    options.environment["TEST_ACTION"] = action;
    return options;
}

uint32_t rgbAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(GraphicsInTheTerminal, BeforeTheFirstWindowQueriesFailAndRepaintDoesNothing) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "before"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput,
              "getWidth(1): initGraphics has not been called\n"
              "getWidth(0): initGraphics has not been called\n"
              "clear: initGraphics has not been called\n"
              "pause: initGraphics has not been called\n"
              "repaint: ok\n"
              "resolution 72\n"
              "size 500x300\n"
              "screen 0x0 at 72\n"
              "title Graphics Window\n");
    EXPECT_EQ(result.standardError, "");
}

// The snapshot's name is its bytes, UTF-8 or not.
TEST(GraphicsInTheTerminal, TheSnapshotGoesToTheFileOfTheBytesGiven) {
    SnapshotFile snapshot;
    snapshot.path += "-\xff\xfe.png";
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "exit"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    QImage image;
    std::ifstream file(snapshot.path, std::ios::binary);
    std::string png(std::istreambuf_iterator<char>(file), {});
    ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size())));
    EXPECT_EQ(rgbAt(image, 5, 5), 0xFF0000u);
}

TEST(GraphicsInTheTerminal, WithoutACurrentWindowTheFreeRepaintDoesNothing) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, "currentgone"));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "painted 2\n");
}

// Checks a run that ended with status 0 and the output given, with a
// picture whose top-left corner is red and whose pixel (x, 5) is rgb.
void expectEndAndPicture(const ProcessResult& result, const SnapshotFile& snapshot,
                         const std::string& output, const std::string& label, int x, uint32_t rgb) {
    EXPECT_EQ(result.exitStatus, 0) << label << ": " << result.standardError;
    EXPECT_EQ(result.standardOutput, output) << label;
    QImage image = snapshot.image();
    ASSERT_FALSE(image.isNull()) << label;
    EXPECT_EQ(rgbAt(image, 5, 5), 0xFF0000u) << label;
    EXPECT_EQ(rgbAt(image, x, 5), rgb) << label;
}

// On Main's thread and on another (where no event loop runs), exitGraphics
// ends the program there, with what it printed before.
TEST(GraphicsInTheTerminal, ExitGraphicsEndsTheProgramAndKeepsThePicture) {
    for (const char* action : {"exit", "exitthread"}) {
        SnapshotFile snapshot;
        ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, action));
        expectEndAndPicture(result, snapshot, "exiting", action, 11, 0xFFFFFF);
    }
}

// The lines of text that begin with "Error: ".
std::string errorLines(const std::string& text) {
    std::istringstream lines(text);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Error: ", 0) == 0) kept += line + "\n";
    }
    return kept;
}

// The snapshot at the end runs the painter as a flush does: one that asks
// for a repaint does not nest the drawing (Qt would complain), and one that
// fails there is reported and the picture still written.
TEST(GraphicsInTheTerminal, TheSnapshotRunsThePainterAsAFlushDoes) {
    struct Row {
        const char* action;
        const char* output;
        const char* error;
    } rows[] = {
        {"painterrepaints", "paints 1\n", ""},
        {"painterfailsatend", "", "Error: the painter gives up\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        SnapshotFile snapshot;
        ProcessOptions options = withoutDisplay(snapshot, row.action);
        options.environment["SUPPORTLIB_QT_MESSAGES"] = "1";
        ProcessResult result = runProcess({GWINDOW_PROGRAM}, options);
        expectEndAndPicture(result, snapshot, row.output, row.action, 25, 0x00FF00);
        EXPECT_EQ(result.standardError.find("QPainter"), std::string::npos) << result.standardError;
        EXPECT_EQ(errorLines(result.standardError), row.error) << row.action;
    }
}

// A painter's red line comes after what the program printed before it, as
// an error escaping Main's does, also when that still waits in the output
// buffer: both streams go to one pipe here, as to one terminal.
TEST(GraphicsInTheTerminal, APaintersRedLineFollowsTheOutputBeforeIt) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({"/bin/sh", "-c", "exec \"$0\" 2>&1", GWINDOW_PROGRAM},
                                      withoutDisplay(snapshot, "painterthrowsafterprompt"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput, "Enter a number: Error: unexpected exception int\nafter\n");
}

// Whether any pixel of the area at (x, y) is dark, as text in black makes it.
bool hasDarkPixel(const QImage& image, int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            if (qGray(image.pixel(column, row)) < 100) return true;
        }
    }
    return false;
}

// The snapshot at exit runs the painter while Main's thread is still
// whole: its colour names are converted and its text drawn with its fonts.
TEST(GraphicsInTheTerminal, APainterAtExitHasItsColoursAndFonts) {
    for (const char* action : {"painterlongcolour", "painterword"}) {
        SnapshotFile snapshot;
        ProcessResult result = runProcess({GWINDOW_PROGRAM}, withoutDisplay(snapshot, action));
        expectEndAndPicture(result, snapshot, "", action, 25, 0xBFBFBF);
        EXPECT_EQ(errorLines(result.standardError), "") << action;
        bool word = std::string(action) == "painterword";
        EXPECT_EQ(hasDarkPixel(snapshot.image(), 40, 28, 40, 14), word) << action;
    }
}

// A window made at file scope, before main() runs, works as any other in
// the terminal, chosen by NOCONSOLE or for want of a display: its title and
// font stay as given, and the picture holds what was drawn before Main and
// in it.
TEST(GraphicsInTheTerminal, AWindowMadeBeforeMainWorks) {
    for (bool noConsole : {true, false}) {
        SnapshotFile snapshot;
        ProcessOptions options = withoutDisplay(snapshot);
        if (!noConsole) options.environment["NOCONSOLE"] = std::nullopt;
        ProcessResult result = runProcess({FILE_SCOPE_PROGRAM}, options);
        const char* label = noConsole ? "NOCONSOLE" : "no display";
        expectEndAndPicture(result, snapshot, "Made early, Default-10\n", label, 25, 0x0000FF);
    }
}

// A snapshot that cannot be written is said in one line on standard error at
// the end, and the run, which had succeeded, ends with status 2.
TEST(GraphicsInTheTerminal, ASnapshotThatCannotBeWrittenIsSaidAndFailsTheRun) {
    for (const char* action : {"currentgone", "exit"}) {
        for (const char* path : {"/nonexistent/x", "/tmp", "/dev/full"}) {
            SnapshotFile unused;
            ProcessOptions options = withoutDisplay(unused, action);
            options.environment["GWINDOW_SNAPSHOT"] = path;
            ProcessResult result = runProcess({GWINDOW_PROGRAM}, options);
            EXPECT_EQ(result.exitStatus, 2) << action << " " << path;
            std::string line =
                std::string("The graphics window snapshot cannot be written to ") + path + ": ";
            EXPECT_EQ(result.standardError.rfind(line, 0), 0u)
                << action << " " << path << ": " << result.standardError;
            EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1)
                << result.standardError;
        }
    }
}

// The application that the window makes without a console takes the user's
// locale for the C library; the program keeps computing in the "C" locale.
TEST(GraphicsInTheTerminal, TheProgramKeepsTheCLocaleOnceTheWindowExists) {
    GeneratedLocales locales;
    for (const char* locale : {"de_DE.UTF-8", "tr_TR.UTF-8"}) {
        SnapshotFile snapshot;
        ProcessOptions options = withoutDisplay(snapshot, "locale");
        options.environment["LOCPATH"] = locales.directory.string();
        options.environment["LC_ALL"] = locale;
        EXPECT_EQ(runProcess({"/usr/bin/printf", "%.2f", "2.5"}, options).standardOutput, "2,50")
            << locale << " has a decimal comma";
        ProcessResult result = runProcess({GWINDOW_PROGRAM}, options);
        EXPECT_EQ(result.standardOutput, "2.50 QUIT\n") << locale << result.standardError;
    }
}

// The scene example's picture: what each part of it must have put where.
void expectTheScene(const QImage& image) {
    ASSERT_EQ(image.size(), QSize(500, 300));
    struct Row {
        const char* what;
        int x, y;
        uint32_t rgb;
    } rows[] = {
        {"sky", 250, 10, 0x00FFFF},
        {"cloud", 230, 30, 0xFFFFFF},
        {"under the cloud", 230, 70, 0x00FFFF},
        {"sun", 430, 50, 0xFFFF00},
        {"wall", 60, 150, 0xFFC800},
        {"door", 100, 180, 0x804000},
        {"roof", 100, 100, 0xFF0000},
        {"grass", 250, 280, 0x00FF00},
        {"star's first line", 300, 150, 0x0000FF},
        {"star's start", 250, 150, 0x0000FF},
        {"painter's outer frame", 0, 0, 0x595959},
        {"and its far corner", 499, 299, 0x595959},
        {"painter's inner frame", 2, 2, 0x595959},
        {"between the frames", 1, 1, 0x00FFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(rgbAt(image, row.x, row.y), row.rgb)
            << row.what << " at (" << row.x << ", " << row.y << ")";
    }
}

TEST(GraphicsInTheTerminal, TheSceneExampleDrawsItsPictureWithoutADisplay) {
    SnapshotFile snapshot;
    ProcessResult result = runProcess({SCENE}, withoutDisplay(snapshot));
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Scene drawn.\n");
    EXPECT_EQ(result.standardError, "");
    expectTheScene(snapshot.image());

    // Without NOCONSOLE the console finds no display, says so, and draws the same.
    SnapshotFile fallback;
    ProcessOptions options = withoutDisplay(fallback);
    options.environment["NOCONSOLE"] = std::nullopt;
    result = runProcess({SCENE}, options);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardError.rfind("The program runs in the terminal: no console window", 0),
              0u)
        << result.standardError;
    EXPECT_EQ(fallback.image(), snapshot.image());
}

// The text example's poster: the title's ink in its colour, the three
// lines in black with their measured underlines, the badge from the folder
// "images" beside the program, and the background left between the glyphs.
TEST(GraphicsInTheTerminal, TheTextExampleDrawsTextAndItsPicture) {
    SnapshotFile snapshot;
    ProcessOptions options = withoutDisplay(snapshot);
    options.workingDirectory = fs::path(TEXT_EXAMPLE).parent_path().string();
    // Under the leak checker, no list of the suppressed leaks (fontconfig's).
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    if (leakOptions != nullptr) {
        options.environment["LSAN_OPTIONS"] = std::string(leakOptions) + ":print_suppressions=0";
    }
    ProcessResult result = runProcess({TEXT_EXAMPLE}, options);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "Poster drawn.\n");
    EXPECT_EQ(result.standardError, "");
    QImage image = snapshot.image();
    ASSERT_EQ(image.size(), QSize(420, 240));
    auto count = [&](int x0, int y0, int x1, int y1, uint32_t rgb) {
        int found = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) found += rgbAt(image, x, y) == rgb;
        }
        return found;
    };
    EXPECT_GT(count(20, 20, 300, 58, 0x803000), 300) << "the title";
    EXPECT_GT(count(20, 80, 300, 190, 0x000000), 300) << "the three lines";
    EXPECT_GT(count(20, 104, 200, 106, 0x999999), 150) << "the first line's underline";
    EXPECT_GT(count(326, 95, 374, 143, 0xFFFFFF), 100) << "the badge's star";
    EXPECT_GT(count(326, 95, 374, 143, 0xF2B705), 300) << "the badge's gold";
    EXPECT_EQ(rgbAt(image, 327, 96), 0xFFF8E0u) << "the badge's transparent corner";
    EXPECT_GT(count(0, 0, 419, 239, 0xFFF8E0), 50000) << "the background";
}

// The families of the font table are drawn from their font files, so the
// poster comes out the same when fontconfig offers no Liberation font at all.
TEST(GraphicsInTheTerminal, TheTextExampleIsTheSameWhateverFontsFontconfigOffers) {
    fs::path directory = fs::path(TEXT_EXAMPLE).parent_path();
    SnapshotFile usual, fewerFonts;
    ProcessOptions options = withoutDisplay(usual);
    options.workingDirectory = directory.string();
    ASSERT_EQ(runProcess({TEXT_EXAMPLE}, options).exitStatus, 0);

    fs::path config = fewerFonts.path.string() + ".conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                             "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                             "  <cachedir>"
                          << fewerFonts.path.string()
                          << ".cache</cachedir>\n"
                             "</fontconfig>\n";
    options = withoutDisplay(fewerFonts);
    options.workingDirectory = directory.string();
    options.environment["FONTCONFIG_FILE"] = config.string();
    ProcessResult result = runProcess({TEXT_EXAMPLE}, options);
    fs::remove(config);
    fs::remove_all(fewerFonts.path.string() + ".cache");
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    ASSERT_FALSE(usual.image().isNull());
    EXPECT_TRUE(fewerFonts.image() == usual.image());
}

// Where two foundries make a family of one name, the font database spells
// it with the foundry ("DejaVu Serif [PfEd]"); the family is still found
// by its own name. The configuration reads one font file from two folders
// and gives the second copy another foundry.
TEST(GraphicsInTheTerminal, AFamilyOfTwoFoundriesIsFoundByItsName) {
    SnapshotFile scratch;
    fs::path folder = scratch.path.string() + ".fonts";
    for (const char* copy : {"first", "second"}) {
        fs::create_directories(folder / copy);
        fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                      folder / copy / "DejaVuSerif.ttf");
    }
    fs::path config = folder / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                          << "  <dir>" << (folder / "first").string() << "</dir>\n"
                          << "  <dir>" << (folder / "second").string() << "</dir>\n"
                          << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n"
                          << "  <match target=\"scan\"><test name=\"file\" compare=\"contains\">"
                          << "<string>/second/</string></test>"
                          << "<edit name=\"foundry\" mode=\"assign\"><string>test</string></edit>"
                          << "</match>\n</fontconfig>\n";
    ProcessOptions options = withoutDisplay(scratch, "font");
    options.environment["FONTCONFIG_FILE"] = config.string();
    options.environment["TEST_FONT"] = "DejaVu Serif-Bold-12";
    ProcessResult result = runProcess({GWINDOW_PROGRAM}, options);
    fs::remove_all(folder);
    EXPECT_EQ(result.exitStatus, 0) << result.standardError;
    EXPECT_EQ(result.standardOutput, "font DejaVu Serif-Bold-12\n");
}

// The library's message is the only one; SUPPORTLIB_QT_MESSAGES shows Qt's.
TEST(GraphicsInTheTerminal, QtsOwnMessagesStayOutOfTheErrorStream) {
    SnapshotFile snapshot;
    std::string image = writeDamagedPng(snapshot.path.string() + ".png");
    ProcessOptions options = withoutDisplay(snapshot, "image");
    options.environment["TEST_IMAGE"] = image;
    ProcessResult quiet = runProcess({GWINDOW_PROGRAM}, options);
    options.environment["SUPPORTLIB_QT_MESSAGES"] = "1";
    ProcessResult shown = runProcess({GWINDOW_PROGRAM}, options);
    fs::remove(image);
    EXPECT_EQ(quiet.exitStatus, 1);
    EXPECT_EQ(quiet.standardError, "Error: Could not open image for " + image + "\n");
    EXPECT_NE(shown.standardError.find("libpng error"), std::string::npos) << shown.standardError;
}

}  // namespace
