// Image files for the graphics window (see private/gimagecache.h).
//
// The format is recognised from the file's contents, not its name. The
// cache keeps, for each path, the last decode and the stamp of the file it
// came from; a load of an unchanged file copies that QImage, which shares
// its pixels, so a program that draws one sprite every frame decodes it
// once and keeps one copy of its pixels.
#include "private/gimagecache.h"

#include <sys/stat.h>

#include <QImageReader>
#include <QString>
#include <mutex>
#include <unordered_map>

namespace gimagecache {
namespace {

struct CachedDecode {
    ImageFile file;
    QImage picture;
};

std::mutex cacheLock;
std::unordered_map<std::string, CachedDecode> cache;

bool sameVersion(const ImageFile& a, const ImageFile& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNanoseconds == b.modifiedNanoseconds;
}

QImage drawableFormat(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

std::optional<ImageFile> find(const std::string& path) {
    struct stat status {};
    if (path.find('\0') != std::string::npos || stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    ImageFile file;
    file.path = path;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    file.size = status.st_size;
    file.modifiedNanoseconds =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return file;
}

Outcome decode(const ImageFile& file, QImage& picture) {
    QImageReader reader(QString::fromStdString(file.path));
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return Outcome::NoReader;
    QImage image;
    // A reader that stops part way (a truncated file) may leave a partial
    // image behind: only a read that succeeds counts.
    if (!reader.read(&image) || image.isNull()) return Outcome::DecodeFailed;
    picture = drawableFormat(image);
    return Outcome::Decoded;
}

Outcome load(const ImageFile& file, QImage& picture) {
    {
        std::lock_guard<std::mutex> lock(cacheLock);
        auto found = cache.find(file.path);
        if (found != cache.end() && sameVersion(found->second.file, file)) {
            picture = found->second.picture;
            return Outcome::Decoded;
        }
    }
    Outcome outcome = decode(file, picture);
    if (outcome == Outcome::Decoded) {
        std::lock_guard<std::mutex> lock(cacheLock);
        cache[file.path] = CachedDecode{file, picture};
    }
    return outcome;
}

}  // namespace gimagecache
