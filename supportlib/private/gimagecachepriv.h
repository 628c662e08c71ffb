/*
 * gimagecachepriv.h - image files for the graphics window: finding a file,
 * decoding it whole into one picture with Qt's image readers, and sharing
 * the picture among all the loads of a file that has not changed since.
 * Uses Qt; for the platform sources only.
 *
 *     std::optional<gimagecache::ImageFile> file = gimagecache::find("images/cat.png");
 *     QImage picture;
 *     if (file && gimagecache::load(*file, picture) == gimagecache::Outcome::Decoded) ...
 */
#ifndef SUPPORTLIB_PRIVATE_GIMAGECACHEPRIV_H
#define SUPPORTLIB_PRIVATE_GIMAGECACHEPRIV_H

#include <sys/types.h>

#include <QImage>
#include <cstdint>
#include <optional>
#include <string>

namespace gimagecache {

/// A file that exists, with what tells one version of it from another:
/// a rewrite keeps device and inode but changes the change time, also when
/// size and modification time are put back (cp -p, tar, rsync).
struct ImageFile {
    std::string path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool regular = false;  ///< a regular file, not a FIFO or a device
};

/// The file at path (relative to the working directory or absolute; its
/// bytes, whatever their encoding), or nothing when there is none or it is
/// a directory. A path holding a NUL byte names no file.
std::optional<ImageFile> find(const std::string& path);

/// How a load ended.
enum class Outcome {
    Decoded,       ///< picture holds the whole image
    Unreadable,    ///< the file cannot be opened for reading, or is no regular file
    NoReader,      ///< no image reader recognises the file's contents
    DecodeFailed,  ///< a reader recognised it but could not decode it all
};

/// Decodes file into picture (premultiplied ARGB when the image has alpha,
/// RGB otherwise). When the same file (same device and inode, through any
/// path, and the same size, modification and change time) was decoded
/// before, picture shares that decode and the file is not read. One decode
/// is kept per file: a changed file's replaces the older one's, also when
/// the new version is another file renamed over the old one's path.
/// Thread-safe.
Outcome load(const ImageFile& file, QImage& picture);

/// Decodes file into picture, always reading it, and keeps nothing.
Outcome decode(const ImageFile& file, QImage& picture);

}  // namespace gimagecache

#endif
