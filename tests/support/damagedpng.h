// A PNG whose header fails its checksum: Qt's reader says so on its own
// ("libpng error: IHDR: CRC error") unless the library keeps it quiet.
#ifndef TESTS_SUPPORT_DAMAGEDPNG_H
#define TESTS_SUPPORT_DAMAGEDPNG_H

#include <QImage>
#include <QString>
#include <fstream>
#include <string>

/// Writes a 4 x 4 PNG to path with one byte of its header's checksum
/// changed; returns the path.
inline std::string writeDamagedPng(const std::string& path) {
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(path), "PNG");
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(29);  // the first byte of the header's checksum
    file.put('\x55');
    return path;
}

#endif
