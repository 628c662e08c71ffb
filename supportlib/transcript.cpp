#include "transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "records.h"

size_t transcriptLineInto(const char* kind, const char* text, size_t size, char* line) {
    static const char kHex[] = "0123456789abcdef";
    char* at = line;
    for (const char* k = kind; *k != '\0'; ++k) *at++ = *k;
    *at++ = ' ';
    *at++ = '"';
    for (size_t i = 0; i < size; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        switch (ch) {
            case '\\':
            case '"':
                *at++ = '\\';
                *at++ = char(ch);
                break;
            case '\n':
                *at++ = '\\';
                *at++ = 'n';
                break;
            case '\t':
                *at++ = '\\';
                *at++ = 't';
                break;
            default:
                if (ch < 0x20) {
                    *at++ = '\\';
                    *at++ = 'x';
                    *at++ = kHex[ch >> 4];
                    *at++ = kHex[ch & 0xF];
                } else {
                    *at++ = char(ch);
                }
        }
    }
    *at++ = '"';
    *at++ = '\n';
    return size_t(at - line);
}

std::string transcriptLine(const std::string& kind, const std::string& text) {
    std::string line(transcriptLineBytes(kind.size(), text.size()), '\0');
    line.resize(transcriptLineInto(kind.c_str(), text.data(), text.size(), &line[0]));
    return line;
}

TranscriptFile::TranscriptFile(const std::string& path)
    : path(path),
      fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644)) {
    if (fd < 0) fail();
}

TranscriptFile::~TranscriptFile() {
    if (fd >= 0) close(fd);
}

void TranscriptFile::append(const std::string& kind, const std::string& text) {
    if (!text.empty()) appendLines(transcriptLine(kind, text));
}

void TranscriptFile::appendLines(const std::string& lines) {
    if (fd >= 0 && !failed && !writeFully(fd, lines)) fail();
}

void TranscriptFile::fail() {
    failed = true;
    reportUnwritableRecord("console transcript", path, std::strerror(errno));
}
