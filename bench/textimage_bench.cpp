// Text and images in the graphics window (plain mode, in memory) against
// bare Qt doing the same on a QImage:
//   drawString of a 20-character word   vs QPainter::drawText, same font (goal 1.5)
//   getStringWidth of that word         vs QFontMetricsF::horizontalAdvance
//                                          (goal 2; and at most 2 us, its own line)
//   drawImage of an unchanged 256 x 256 PNG vs QPainter::drawImage of a
//   QImage decoded once (goal 2); drawImage/first-call, which decodes the
//   file every time, is reported on its own line.
// The table at the end divides each library time by its counterpart's,
// fastest run of each (add --benchmark_repetitions=3 for three runs).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "gwindow.h"
#include "ratios.h"

// The library's start-up is linked in with the window; it is never run here.
int Main() { return 0; }

namespace {

const char kWord[] = "Quillets&Quodlibets!";  // 20 characters
const char kImage[] = "bench-256.png";

GWindow& window() {
    static GWindow* gw = new GWindow(500, 300);
    return *gw;
}

// Liberation Sans at 20 pixels, as the window's "SansSerif-20" draws it.
QFont sameFont() {
    QFont font("Liberation Sans");
    font.setPixelSize(20);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

void drawStringOurs(benchmark::State& state) {
    window().setFont("SansSerif-20");
    for (auto _ : state) window().drawString(kWord, 10, 100);
}

void drawStringQt(benchmark::State& state) {
    window();
    QImage image(500, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(sameFont());
    p.setPen(Qt::black);
    QString word = QString::fromUtf8(kWord);
    for (auto _ : state) p.drawText(10, 100, word);
}

void stringWidthOurs(benchmark::State& state) {
    window().setFont("SansSerif-20");
    for (auto _ : state) benchmark::DoNotOptimize(window().getStringWidth(kWord));
}

void stringWidthQt(benchmark::State& state) {
    window();
    QFontMetricsF metrics(sameFont());
    QString word = QString::fromUtf8(kWord);
    for (auto _ : state) benchmark::DoNotOptimize(metrics.horizontalAdvance(word));
}

// A 256 x 256 PNG of noise in the working directory, so that decoding it
// is real work.
void writeImage() {
    QImage image(256, 256, QImage::Format_RGB32);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) image.setPixel(x, y, QRandomGenerator::global()->generate());
    }
    image.save(kImage, "PNG");
}

void drawImageOurs(benchmark::State& state) {
    window().drawImage(kImage, 0, 0);
    for (auto _ : state) window().drawImage(kImage, 0, 0);
}

void drawImageQt(benchmark::State& state) {
    window();
    QImage image(500, 300, QImage::Format_RGB32);
    QImage picture = QImage(kImage).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    for (auto _ : state) p.drawImage(0, 0, picture);
}

// Every call finds the file changed (a new modification time), as the
// first call of a program finds it, and decodes it.
void drawImageFirstCall(benchmark::State& state) {
    long stamp = 0;
    for (auto _ : state) {
        state.PauseTiming();
        timespec times[2] = {{0, UTIME_OMIT}, {++stamp, 0}};
        utimensat(AT_FDCWD, kImage, times, 0);
        state.ResumeTiming();
        window().drawImage(kImage, 0, 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    char scratch[] = "/tmp/textimage_bench.XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) return 1;
    window();
    writeImage();
    registerPair("drawString", 1.5, drawStringOurs, drawStringQt);
    registerPair("getStringWidth", 2.0, stringWidthOurs, stringWidthQt);
    registerPair("drawImage", 2.0, drawImageOurs, drawImageQt);
    benchmark::RegisterBenchmark("drawImage/first-call", drawImageFirstCall);
    int status = runPairs(argc, argv, "library / Qt");
    unlink(kImage);
    rmdir(scratch);
    return status;
}
