// Image files for the graphics window (see private/gimagecachepriv.h).
//
// The format is recognised from the file's contents, not its name. The
// cache keeps, for each file (device and inode, however its path is
// spelled), the last decode and the stamp of the version it came from; a
// load of an unchanged file copies that QImage, which shares its pixels, so
// a program that draws one sprite every frame decodes it once and keeps one
// copy of its pixels. A newer version replaces the older decode, whose
// pixels go once no load holds them, and so does the decode of a file that
// another one replaced at its path (written beside it and renamed over it)
// once the new one is decoded through that path.
#include "private/gimagecachepriv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QImageReader>
#include <QString>
#include <functional>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "qtmessages.h"
#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"

namespace gimagecache {
namespace {

struct CachedDecode {
    ImageFile file;
    QImage picture;
};

// A file, whatever path reached it.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

struct HashFileIdentity {
    size_t operator()(const FileIdentity& id) const {
        return std::hash<dev_t>()(id.device) * 31 + std::hash<ino_t>()(id.inode);
    }
};

FileIdentity identityOf(const ImageFile& file) { return {file.device, file.inode}; }

Mutex cacheLock SUPPORTLIB_LEAF_LOCK;
std::unordered_map<FileIdentity, CachedDecode, HashFileIdentity> cache
    SUPPORTLIB_GUARDED_BY(cacheLock);

bool sameVersion(const ImageFile& a, const ImageFile& b) {
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedNanoseconds == b.modifiedNanoseconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// A file opened for reading by the bytes of its name (Qt would read them as
// UTF-8 and open another file, or none, for a name that is not). A FIFO
// opens without waiting for a writer and is then refused, not read.
class OpenedFile {
public:
    explicit OpenedFile(const std::string& path)
        : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle);
    }
    ~OpenedFile() {
        file.close();
        if (fd >= 0) close(fd);
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    bool isRegular() const {
        struct stat status {};
        return fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    }

    QFile file;

private:
    int fd;
};

QImage drawableFormat(const QImage& image) {
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

}  // namespace

std::optional<ImageFile> find(const std::string& path) {
    struct stat status {};
    if (path.find('\0') != std::string::npos || stat(path.c_str(), &status) != 0 ||
        S_ISDIR(status.st_mode)) {
        return std::nullopt;
    }
    ImageFile file;
    file.path = path;
    file.device = status.st_dev;
    file.inode = status.st_ino;
    file.size = status.st_size;
    file.modifiedNanoseconds = nanoseconds(status.st_mtim);
    file.changedNanoseconds = nanoseconds(status.st_ctim);
    file.regular = S_ISREG(status.st_mode);
    return file;
}

Outcome decode(const ImageFile& file, QImage& picture) {
    if (!file.regular) return Outcome::Unreadable;
    OpenedFile opened(file.path);
    if (!opened.isRegular()) return Outcome::Unreadable;
    ToolkitOutputMuted quiet;  // the library's own error is the one message
    QImageReader reader(&opened.file);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) return Outcome::NoReader;
    QImage image;
    // A reader that stops part way (a truncated file) may leave a partial
    // image behind: only a read that succeeds counts.
    if (!reader.read(&image) || image.isNull()) return Outcome::DecodeFailed;
    picture = drawableFormat(image);
    return Outcome::Decoded;
}

namespace {

// Drops, with cacheLock held, the decodes of the files that file's path named
// before file took its place (written beside it and renamed over it).
void dropReplacedLocked(const ImageFile& file) SUPPORTLIB_REQUIRES(cacheLock) {
    for (auto entry = cache.begin(); entry != cache.end();) {
        bool replaced = entry->second.file.path == file.path && !(entry->first == identityOf(file));
        entry = replaced ? cache.erase(entry) : std::next(entry);
    }
}

}  // namespace

Outcome load(const ImageFile& file, QImage& picture) {
    {
        MutexLock lock(cacheLock);
        auto found = cache.find(identityOf(file));
        if (found != cache.end() && sameVersion(found->second.file, file)) {
            picture = found->second.picture;
            return Outcome::Decoded;
        }
    }
    Outcome outcome = decode(file, picture);
    if (outcome == Outcome::Decoded) {
        MutexLock lock(cacheLock);
        dropReplacedLocked(file);
        cache[identityOf(file)] = CachedDecode{file, picture};
    }
    return outcome;
}

}  // namespace gimagecache
