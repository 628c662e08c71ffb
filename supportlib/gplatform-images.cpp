/*
 * gplatform-images.cpp - the graphics window's images on Qt 6: finding and
 * decoding image files, the picture list, and drawing pictures.
 *
 * | Service                  | Here                                                     |
 * |--------------------------|----------------------------------------------------------|
 * | graphics importers       | QImageReader, format from the contents; one shared       |
 * |                          | decode per unchanged file (gimagecache)                  |
 * | pictures                 | QImage (RGB32, or premultiplied ARGB blended over)       |
 * | where files are found    | openImage and drawImage: an absolute name as it is, else |
 * |                          | the working directory, then its folder "images"; named   |
 * |                          | pictures: the folder "Pictures"; names are bytes, opened |
 * |                          | as they are; only regular files are read                 |
 *
 * Files are decoded whole by Qt's image readers, the format recognised from
 * the contents (see the README for the formats); loads of an unchanged file
 * share one decode (gimagecache). Every openImage and drawImage appends an
 * entry to pics, whose indices only ever answer the picture's width and
 * height: the list keeps those alone, one run for consecutive entries of
 * one size, so it holds no pixels, and a program that draws one sprite
 * every frame costs nothing per call. Pictures with alpha are drawn over
 * the pixels beneath; the others replace them.
 *
 * Files are found and decoded before the drawing lock is taken, so neither
 * the flush nor the painter waits for a file.
 *
 * Shared state: pics and picsCount, under picsLock, appended to and read by
 * the user program's thread and by the painter on the main thread.
 */
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "error.h"
#include "gwindow.h"
#include "private/gdrawingscopepriv.h"
#include "private/gimagecachepriv.h"
#include "private/gpixelrulespriv.h"
#include "private/gplatform.h"

using gplatform::DrawingScope;

namespace {

// Entries firstIndex onwards, up to the next run's, are pictures of this size.
struct SizeRun {
    int firstIndex;
    int width;
    int height;
};

Mutex picsLock SUPPORTLIB_LEAF_LOCK;
std::vector<SizeRun> pics SUPPORTLIB_GUARDED_BY(picsLock);  // in the order of firstIndex
int picsCount SUPPORTLIB_GUARDED_BY(picsLock) = 0;

// An absolute name is used as it is; any other is looked up in the working
// directory, then in its folder "images".
std::optional<gimagecache::ImageFile> findImageFile(const std::string& name) {
    if (name.compare(0, 1, "/") == 0) return gimagecache::find(name);
    std::optional<gimagecache::ImageFile> file = gimagecache::find("./" + name);
    return file ? file : gimagecache::find("images/" + name);
}

QImage loadImageFile(const std::string& name) {
    std::optional<gimagecache::ImageFile> file = findImageFile(name);
    if (!file) error("Cannot find image named " + name);
    QImage picture;
    gimagecache::Outcome outcome = gimagecache::load(*file, picture);
    if (outcome == gimagecache::Outcome::NoReader) error("Invalid image format for " + name);
    if (outcome == gimagecache::Outcome::Unreadable) error("Could not open image for " + name);
    if (outcome == gimagecache::Outcome::DecodeFailed) error("Could not open image for " + name);
    return picture;
}

// Appends picture's entry to the list; its index.
int appendPicture(const QImage& picture) {
    MutexLock hold(picsLock);
    if (pics.empty() || pics.back().width != picture.width() ||
        pics.back().height != picture.height()) {
        pics.push_back(SizeRun{picsCount, picture.width(), picture.height()});
    }
    return picsCount++;
}

int openImageFile(const std::string& name) { return appendPicture(loadImageFile(name)); }

// The size of the picture at index. Errors: "Selection index out of range".
SizeRun sizeAt(int index) {
    MutexLock hold(picsLock);
    if (index < 0 || index >= picsCount) error("Selection index out of range");
    auto next = std::upper_bound(pics.begin(), pics.end(), index,
                                 [](int i, const SizeRun& run) { return i < run.firstIndex; });
    return *(next - 1);
}

// The picture from the folder "Pictures", decoded for one call.
QImage namedPicture(const std::string& name) {
    std::optional<gimagecache::ImageFile> file = gimagecache::find("Pictures/" + name);
    if (!file) {
        error("Cannot find picture named " + name +
              ".  Make sure that it exists and is in the Pictures folder.");
    }
    QImage picture;
    gimagecache::Outcome outcome = gimagecache::decode(*file, picture);
    if (outcome == gimagecache::Outcome::NoReader) error("Invalid picture format: " + name);
    if (outcome == gimagecache::Outcome::Unreadable) error("Could not open picture: " + name);
    if (outcome == gimagecache::Outcome::DecodeFailed) error("Could not open picture: " + name);
    return picture;
}

// Draws a picture already decoded, so that no file is read under the lock.
void drawPicture(int id, const QImage& picture, QPoint topLeft) {
    DrawingScope scope(id);
    QPainter* p = scope.surface();
    if (p == nullptr) return;
    gplatform::BlendingOver blend(*p);
    p->drawImage(topLeft, picture);
}

}  // namespace

int GPlatform::openImage(std::string name) { return openImageFile(name); }

int GPlatform::getImageWidth(int index) { return sizeAt(index).width; }

int GPlatform::getImageHeight(int index) { return sizeAt(index).height; }

void GPlatform::drawImage(int id, std::string name, double x, double y) {
    QPoint topLeft(gpixelrules::Round(x), gpixelrules::Round(y));
    QImage picture = loadImageFile(name);
    appendPicture(picture);
    drawPicture(id, picture, topLeft);
}

void GPlatform::drawImage(int, std::string, double, double, double, double) {
    error("Not yet implemented");
}

void GPlatform::closeImage(int) {}

int openImage(std::string name) { return openImageFile(name); }

int getImageWidth(int index) { return sizeAt(index).width; }

int getImageHeight(int index) { return sizeAt(index).height; }

void closeImage(int) {}

double getPictureWidth(std::string name) { return namedPicture(name).width(); }

double getPictureHeight(std::string name) { return namedPicture(name).height(); }

void drawNamedPicture(int id, std::string name) {
    drawPicture(id, namedPicture(name), QPoint(gplatform::kPenX, gplatform::kPenY));
}
