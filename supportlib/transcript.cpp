#include "transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "records.h"

std::string transcriptLine(const std::string& kind, const std::string& text) {
    std::string line = kind + " \"";
    line.reserve(line.size() + text.size() + 3);
    for (char ch : text) {
        switch (ch) {
            case '\\':
                line += "\\\\";
                break;
            case '"':
                line += "\\\"";
                break;
            case '\n':
                line += "\\n";
                break;
            case '\t':
                line += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(ch) < 0x20) {
                    char escaped[5];
                    std::snprintf(escaped, sizeof escaped, "\\x%02x",
                                  static_cast<unsigned char>(ch));
                    line += escaped;
                } else {
                    line += ch;
                }
        }
    }
    return line + "\"\n";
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
