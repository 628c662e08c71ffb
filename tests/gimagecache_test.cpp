// Images and named pictures in the graphics window, in memory (no display
// needed): where files are looked up, the formats and the messages, the
// pixels drawn, and the decode that repeated loads of a file share. Every
// image is written by the tests themselves into a scratch working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catchable.h"
#include "gwindow.h"
#include "heapusage.h"
#include "private/gimagecachepriv.h"
#include "private/gplatform.h"
#include "subprocess.h"

namespace {

namespace fs = std::filesystem;

void writeImage(const std::string& path, int width, int height, QColor color,
                const char* format = "PNG") {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    ASSERT_TRUE(image.save(QString::fromStdString(path), format)) << path;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A GIF of one red pixel, written out by hand (Qt has no GIF writer).
const char kRedPixelGif[] =
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
    "\x21\xF9\x04\x00\x00\x00\x00\x00"
    "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B";

// One window for the whole test program, and a scratch working directory
// with the folders "images" and "Pictures", emptied before every test.
class Images : public CatchableErrors {
protected:
    static void SetUpTestSuite() {
        if (window == nullptr) window = new GWindow();
        home = fs::current_path();
        char pattern[] = "/tmp/gimagecache_test.XXXXXX";
        scratch = mkdtemp(pattern);
        fs::current_path(scratch);
    }
    static void TearDownTestSuite() {
        fs::current_path(home);
        fs::remove_all(scratch);
    }
    void SetUp() override {
        CatchableErrors::SetUp();
        for (const fs::directory_entry& entry : fs::directory_iterator(scratch)) {
            fs::remove_all(entry.path());
        }
        fs::create_directory("images");
        fs::create_directory("Pictures");
        window->clear();
        window->setColor("black");
    }
    static uint32_t pixel(int x, int y) { return copyBufferPixels().at(x, y); }
    static inline GWindow* window = nullptr;
    static inline fs::path home, scratch;
    GPlatform gp;
};

// Run first, while no image has been opened.
TEST_F(Images, AnEmptyListHasNoIndexZero) {
    EXPECT_EQ(errorMessageOf([] { getImageWidth(0); }), "Selection index out of range");
    EXPECT_EQ(errorMessageOf([] { getImageHeight(0); }), "Selection index out of range");
}

TEST_F(Images, TheWorkingDirectoryComesBeforeTheImagesFolder) {
    writeImage("cat.png", 2, 3, Qt::red);
    writeImage("images/cat.png", 5, 7, Qt::blue);
    int first = openImage("cat.png");
    EXPECT_EQ(getImageWidth(first), 2);
    EXPECT_EQ(getImageHeight(first), 3);
    fs::remove("cat.png");
    int second = gp.openImage("cat.png");
    EXPECT_EQ(gp.getImageWidth(second), 5);
    EXPECT_EQ(gp.getImageHeight(second), 7);
    fs::remove("images/cat.png");
    EXPECT_EQ(errorMessageOf([] { openImage("cat.png"); }), "Cannot find image named cat.png");
    EXPECT_EQ(errorMessageOf([] { GWindow(1).drawImage("cat.png", 0, 0); }),
              "Cannot find image named cat.png");
    EXPECT_EQ(errorMessageOf([] { GWindow(1).getImageBounds("cat.png"); }),
              "Cannot find image named cat.png");
}

TEST_F(Images, NamesAreUsedUnchanged) {
    fs::create_directory("images/sprites");
    writeImage("images/sprites/ship.png", 4, 4, Qt::green);
    EXPECT_EQ(getImageWidth(openImage("sprites/ship.png")), 4);
    writeImage("images/noextension", 6, 1, Qt::green);
    EXPECT_EQ(getImageWidth(openImage("noextension")), 6);
    for (const std::string& name : std::initializer_list<std::string>{
             "ship.png", "sprites/ship", "noextension.png", std::string("noextension\0.png", 16)}) {
        EXPECT_EQ(errorMessageOf([&] { openImage(name); }), "Cannot find image named " + name);
    }
}

TEST_F(Images, EveryOpenAppendsAnEntry) {
    writeImage("images/dot.png", 40, 30, Qt::red);
    int first = openImage("dot.png");
    EXPECT_EQ(openImage("dot.png"), first + 1);
    GRectangle bounds = window->getImageBounds("dot.png");
    EXPECT_EQ(bounds.getWidth(), 40);
    EXPECT_EQ(bounds.getHeight(), 30);
    EXPECT_EQ(bounds.getX(), 0);
    EXPECT_EQ(bounds.getY(), 0);
    window->drawImage("dot.png", 0, 0);
    EXPECT_EQ(openImage("dot.png"), first + 4);
    closeImage(first);
    gp.closeImage(first);
    EXPECT_EQ(getImageWidth(first), 40) << "closing does nothing";
    EXPECT_EQ(errorMessageOf([&] { getImageWidth(first + 5); }), "Selection index out of range");
    EXPECT_EQ(errorMessageOf([] { getImageHeight(-1); }), "Selection index out of range");
}

// Pictures opened one after another keep their own sizes, whichever of
// width and height they share with the one before.
TEST_F(Images, EachOpenedPictureKeepsItsOwnSize) {
    struct Row {
        const char* file;
        int width, height;
    } rows[] = {{"a.png", 40, 30}, {"b.png", 60, 30}, {"c.png", 60, 20}, {"d.png", 60, 20}};
    std::vector<int> indices;
    for (const Row& row : rows) {
        writeImage("images/" + std::string(row.file), row.width, row.height, Qt::red);
        indices.push_back(openImage(row.file));
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        SCOPED_TRACE(rows[i].file);
        EXPECT_EQ(getImageWidth(indices[i]), rows[i].width);
        EXPECT_EQ(getImageHeight(indices[i]), rows[i].height);
    }
}

// The message of the error that call raises, when it ends within 5 s on a
// thread of its own. Otherwise the test fails, and path, if it is a FIFO
// that the call waits on for a writer, gets one that closes at once, so
// that the call ends and the test program with it.
std::optional<std::string> errorWithin5Seconds(const std::function<void()>& call,
                                               const std::string& path) {
    auto message = std::async(std::launch::async, [&call] { return errorMessageOf(call); });
    if (message.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "the call for " << path << " has not returned after 5 s";
        struct stat status;
        if (stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
            close(open(path.c_str(), O_WRONLY | O_NONBLOCK));
        }
    }
    return message.get();
}

TEST_F(Images, FilesThatAreNoImagesFailWithTheStepThatRefused) {
    writeImage("whole.png", 64, 64, Qt::red);
    std::string png = fileContents("whole.png");
    fs::create_directory("images/folder.png");
    ASSERT_EQ(mkfifo("images/fifo.png", 0600), 0);
    fs::create_symlink("/dev/zero", "images/zero.png");
    struct Row {
        const char* name;
        std::string contents;  // written to images/name unless it is a folder
        const char* message;
    } rows[] = {
        {"notes.png", "just some text\n", "Invalid image format for notes.png"},
        {"empty.png", "", "Invalid image format for empty.png"},
        {"folder.png", "", "Cannot find image named folder.png"},
        {"fifo.png", "", "Could not open image for fifo.png"},  // and never waits for a writer
        {"zero.png", "", "Could not open image for zero.png"},
        {"half.png", png.substr(0, png.size() / 2), "Could not open image for half.png"},
        {"header.png", png.substr(0, 40), "Could not open image for header.png"},
        {"short.gif", std::string(kRedPixelGif, 20), "Could not open image for short.gif"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = std::string("images/") + row.name;
        if (fs::is_regular_file(path) || !fs::exists(path)) writeBytes(path, row.contents);
        EXPECT_EQ(errorWithin5Seconds([&] { openImage(row.name); }, path), row.message);
        EXPECT_EQ(errorWithin5Seconds([&] { window->drawImage(row.name, 0, 0); }, path),
                  row.message);
    }
}

TEST_F(Images, FormatsAreRecognisedByTheirContents) {
    struct Row {
        const char* name;
        const char* format;  // written with QImage, or null for the GIF
    } rows[] = {
        {"a.png", "PNG"}, {"a.jpg", "JPEG"},  {"a.bmp", "BMP"},         {"a.ppm", "PPM"},
        {"a.xpm", "XPM"}, {"a.gif", nullptr}, {"png-named.jpg", "PNG"}, {"jpeg-named.bmp", "JPEG"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = std::string("images/") + row.name;
        if (row.format != nullptr) {
            writeImage(path, 9, 5, QColor(255, 0, 0), row.format);
        } else {
            writeBytes(path, std::string(kRedPixelGif, sizeof kRedPixelGif - 1));
        }
        window->clear();
        window->drawImage(row.name, 0, 0);
        uint32_t rgb = pixel(0, 0);
        EXPECT_GE(rgb >> 16, 0xF0u) << row.name;
        EXPECT_LE(rgb & 0xFFFF, 0x1010u) << row.name << ": red, give or take the JPEG's loss";
        EXPECT_EQ(pixel(9, 0), 0xFFFFFFu) << row.name;
    }
    writeImage("images/grey.pgm", 3, 2, QColor(128, 128, 128), "PGM");
    writeImage("images/bits.pbm", 3, 2, Qt::black, "PBM");
    EXPECT_EQ(getImageWidth(openImage("grey.pgm")), 3);
    EXPECT_EQ(getImageHeight(openImage("bits.pbm")), 2);
}

TEST_F(Images, PicturesLandAtTheRoundedCornerInTheirOwnColours) {
    writeImage("images/one.png", 1, 1, QColor(0x12, 0x34, 0x56));
    window->setColor("red");
    window->drawImage("one.png", 10.5, 20.4);
    EXPECT_EQ(pixel(11, 20), 0x123456u);
    EXPECT_EQ(pixel(10, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(12, 20), 0xFFFFFFu);
    EXPECT_EQ(pixel(11, 21), 0xFFFFFFu);
    GRectangle bounds = window->getImageBounds("one.png");
    EXPECT_EQ(bounds.getWidth(), 1);
    EXPECT_EQ(bounds.getHeight(), 1);
    EXPECT_EQ(window->getColor(), "#FF0000") << "the pen is the program's own";
}

TEST_F(Images, ALargeImageIsDecodedWholeAndClippedToTheWindow) {
    QImage big(4000, 4000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    for (int y = 2000; y < 4000; ++y) {
        for (int x = 0; x < 4000; ++x) big.setPixel(x, y, 0xFF00FF00);
    }
    ASSERT_TRUE(big.save("images/big.png"));
    int index = openImage("big.png");
    EXPECT_EQ(getImageWidth(index), 4000);
    EXPECT_EQ(getImageHeight(index), 4000);
    window->drawImage("big.png", -1000, -1900);  // the window shows rows 1900 to 2199
    EXPECT_EQ(pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(pixel(499, 99), 0x0000FFu);
    EXPECT_EQ(pixel(0, 100), 0x00FF00u);
    EXPECT_EQ(pixel(499, 299), 0x00FF00u);
}

TEST_F(Images, AlphaBlendsOverThePixelsBeneath) {
    QImage glass(2, 1, QImage::Format_ARGB32);
    glass.setPixel(0, 0, qRgba(0, 0, 255, 0));
    glass.setPixel(1, 0, qRgba(0, 0, 255, 255));
    ASSERT_TRUE(glass.save("images/glass.png"));
    window->setColor("red");
    window->fillRect(0, 0, 10, 10);
    window->drawImage("glass.png", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u) << "transparent";
    EXPECT_EQ(pixel(1, 0), 0x0000FFu) << "opaque";
    window->fillRect(0, 0, 1, 1);
    EXPECT_EQ(pixel(1, 0), 0xFF0000u) << "the shapes still replace pixels";
}

TEST_F(Images, DrawingToASizeIsNotYetImplementedAndReadsNothing) {
    writeImage("images/dot.png", 3, 3, Qt::red);
    int before = openImage("dot.png");
    EXPECT_EQ(errorMessageOf([] { window->drawImage("dot.png", 0, 0, 10, 10); }),
              "Not yet implemented");
    EXPECT_EQ(errorMessageOf([] { window->drawImage("missing.png", GRectangle(0, 0, 5, 5)); }),
              "Not yet implemented");
    EXPECT_EQ(errorMessageOf([&] { gp.drawImage(1, "missing.png", 0, 0, 1, 1); }),
              "Not yet implemented");
    EXPECT_EQ(openImage("dot.png"), before + 1);
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);
}

// A million draws of one 64 x 64 picture: without a shared decode they would
// hold 16 GB of pixels, and with an entry of a few dozen bytes per call
// tens of MB; the list keeps no more than the sizes that indices answer.
TEST_F(Images, AMillionDrawsOfAnUnchangedFileShareOneDecodeAndAFewBytes) {
    writeImage("images/sprite.png", 64, 64, Qt::red);
    int first = openImage("sprite.png");
    window->drawImage("sprite.png", 0, 0);
    std::size_t before = heapBytesInUse();
    for (int i = 0; i < 1000000; ++i) window->drawImage("sprite.png", i % 400, i % 200);
    std::size_t after = heapBytesInUse();
    EXPECT_LT(after, before + 8000000) << "grew by " << (after - before) << " bytes";
    EXPECT_EQ(openImage("sprite.png"), first + 1000002) << "every draw appended an entry";
    EXPECT_EQ(getImageWidth(first + 500000), 64);
}

// A 256 x 256 file rewritten before each of 100 draws, in place or as a new
// file renamed over it (a new inode each time: a link to each older version
// is kept, so that its number is not used again): each decode (256 KB) goes
// once the next replaces it, since no index needs its pixels.
TEST_F(Images, AFileRewrittenEveryDrawKeepsNoOlderDecode) {
    fs::create_directory("kept");
    for (bool renamed : {false, true}) {
        auto rewriteAndDraw = [renamed](int i) {
            const char* written = renamed ? "images/frame.new.png" : "images/frame.png";
            writeImage(written, 256, 256, i % 2 == 0 ? Qt::red : Qt::blue);
            timespec times[2] = {{0, UTIME_OMIT}, {1000 + i, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, written, times, 0), 0);
            if (renamed) {
                ASSERT_EQ(link(written, ("kept/" + std::to_string(i)).c_str()), 0);
                ASSERT_EQ(std::rename(written, "images/frame.png"), 0);
            }
            window->drawImage("frame.png", 0, 0);
        };
        rewriteAndDraw(0);
        std::size_t before = heapBytesInUse();
        for (int i = 1; i <= 100; ++i) rewriteAndDraw(i);
        EXPECT_EQ(pixel(0, 0), 0xFF0000u) << "the last version is drawn; renamed " << renamed;
        std::size_t after = heapBytesInUse();
        EXPECT_LT(after, before + 2000000)
            << "grew by " << (after - before) << " bytes; renamed " << renamed;
    }
}

// One file under 100 spellings of its path ("a.png", "./a.png", "././a.png",
// ...) is decoded once: 100 decodes would hold 26 MB.
TEST_F(Images, SpellingsOfOnePathShareOneDecode) {
    writeImage("images/ship.png", 256, 256, Qt::green);
    window->drawImage("ship.png", 0, 0);
    std::size_t before = heapBytesInUse();
    std::string spelling = "ship.png";
    for (int i = 0; i < 100; ++i, spelling = "./" + spelling) window->drawImage(spelling, 0, 0);
    std::size_t after = heapBytesInUse();
    EXPECT_LT(after, before + 1000000) << "grew by " << (after - before) << " bytes";
    EXPECT_EQ(pixel(0, 0), 0x00FF00u);
}

TEST_F(Images, AChangedFileIsReadAgain) {
    writeImage("images/face.png", 2, 2, Qt::red);
    window->drawImage("face.png", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF0000u);
    int older = openImage("face.png");
    writeImage("images/face.png", 2, 2, Qt::blue);
    // Same size; make sure the modification time differs too.
    timespec times[2] = {{0, UTIME_OMIT}, {123456789, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "images/face.png", times, 0), 0);
    window->drawImage("face.png", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0x0000FFu);
    writeImage("images/face.png", 3, 1, Qt::green);
    EXPECT_EQ(getImageWidth(openImage("face.png")), 3);
    window->clear();
    window->drawImage("face.png", 0, 0);
    EXPECT_EQ(pixel(2, 0), 0x00FF00u);
    EXPECT_EQ(getImageWidth(older), 2) << "earlier entries keep their picture";
}

// A file rewritten in place to the same size and then given its old
// modification time back (as cp -p, tar and rsync do) is read again: its
// change time tells.
TEST_F(Images, AFileRewrittenWithItsOldStampIsReadAgain) {
    writeImage("images/stamp.png", 2, 2, Qt::red);
    std::string red = fileContents("images/stamp.png");
    struct stat status {};
    ASSERT_EQ(stat("images/stamp.png", &status), 0);
    window->drawImage("stamp.png", 0, 0);
    writeImage("other.png", 2, 2, Qt::blue);
    std::string blue = fileContents("other.png");
    ASSERT_EQ(blue.size(), red.size());
    {
        std::fstream file("images/stamp.png", std::ios::in | std::ios::out | std::ios::binary);
        file.write(blue.data(), std::streamsize(blue.size()));
    }
    timespec times[2] = {{0, UTIME_OMIT}, status.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, "images/stamp.png", times, 0), 0);
    window->drawImage("stamp.png", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0x0000FFu);
}

// A name is its bytes: one that is not UTF-8 opens that file, not the one
// whose name holds U+FFFD in their place; a name from the root is used as
// it is.
TEST_F(Images, NamesAreBytesAndAbsoluteNamesAreUsedAsTheyAre) {
    writeImage("blue.png", 3, 3, Qt::blue);
    writeImage("red.png", 5, 5, Qt::red);
    const std::string bytes = "bad\xff\xfe.png";
    fs::rename("blue.png", "images/" + bytes);
    fs::rename("red.png", "images/bad\xef\xbf\xbd\xef\xbf\xbd.png");
    window->drawImage(bytes, 0, 0);
    EXPECT_EQ(pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(getImageWidth(openImage(bytes)), 3);

    std::string absolute = (scratch / "images" / bytes).string();
    EXPECT_EQ(getImageWidth(openImage(absolute)), 3);
    EXPECT_EQ(errorMessageOf([&] { openImage(absolute + ".gone"); }),
              "Cannot find image named " + absolute + ".gone");
    writeImage("images/elsewhere.png", 2, 2, Qt::green);
    EXPECT_EQ(errorMessageOf([] { openImage("/elsewhere.png"); }),
              "Cannot find image named /elsewhere.png")
        << "an absolute name is not looked for in the folders";
}

TEST_F(Images, NamedPicturesComeFromThePicturesFolderOnly) {
    writeImage("Pictures/logo.png", 12, 8, QColor(0, 128, 0));
    EXPECT_EQ(getPictureWidth("logo.png"), 12);
    EXPECT_EQ(getPictureHeight("logo.png"), 8);
    window->setColor("red");
    drawNamedPicture(1, "logo.png");
    EXPECT_EQ(pixel(0, 0), 0x008000u);
    EXPECT_EQ(pixel(11, 7), 0x008000u);
    EXPECT_EQ(pixel(12, 0), 0xFFFFFFu);

    writeImage("stray.png", 2, 2, Qt::red);
    writeImage("images/stray.png", 2, 2, Qt::red);
    writeBytes("Pictures/notes.png", "text\n");
    std::string png = fileContents("stray.png");
    writeBytes("Pictures/half.png", png.substr(0, png.size() / 2));
    struct Row {
        const char* name;
        const char* message;
    } rows[] = {
        {"stray.png",
         "Cannot find picture named stray.png.  Make sure that it exists and is in the Pictures "
         "folder."},
        {"notes.png", "Invalid picture format: notes.png"},
        {"half.png", "Could not open picture: half.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorMessageOf([&] { getPictureWidth(row.name); }), row.message);
        EXPECT_EQ(errorMessageOf([&] { getPictureHeight(row.name); }), row.message);
        EXPECT_EQ(errorMessageOf([&] { drawNamedPicture(1, row.name); }), row.message);
    }
}

TEST_F(Images, AnImageFailureInsideTheDrawingLockLeavesItFree) {
    writeBytes("images/bad.png", "not an image");
    EXPECT_EQ(errorMessageOf([] { window->drawImage("bad.png", 0, 0); }),
              "Invalid image format for bad.png");
    EXPECT_EQ(errorMessageOf([] { window->drawImage("none.png", 0, 0); }),
              "Cannot find image named none.png");
    std::thread other([] { GPlatform().fillRect(1, 0, 0, 0, 0); });
    other.join();  // would never end if the lock were still held
    EXPECT_EQ(pixel(0, 0), 0x000000u);
}

}  // namespace
