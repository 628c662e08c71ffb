#include "transcript.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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
    : path(path), fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    if (fd < 0) fail();
}

TranscriptFile::~TranscriptFile() {
    if (fd >= 0) close(fd);
}

namespace {

// The length of the UTF-8 character that starts with lead, 1 for a byte
// that starts none, so that a record is cut between characters.
size_t characterLength(char lead) {
    auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

}  // namespace

void TranscriptFile::append(const std::string& kind, const std::string& text) {
    if (text.empty()) return;
    if (kind == "input") {
        appendLines(transcriptLine(kind, text));
        return;
    }
    bool error = kind == "error";
    if (!record.empty() && error != recordIsError) endRecord();
    recordIsError = error;
    for (size_t at = 0; at < text.size();) {
        size_t length = std::min(characterLength(text[at]), text.size() - at);
        if (record.size() + length > kRecordBytes) endRecord();
        record.append(text, at, length);
        at += length;
    }
    writeAt(recordStart, transcriptLine(recordIsError ? "error" : "output", record));
}

void TranscriptFile::appendLines(const std::string& lines) {
    endRecord();
    writeAt(recordStart, lines);
    recordStart += off_t(lines.size());
}

// The open record is written whole in its place, where it stays.
void TranscriptFile::endRecord() {
    if (record.empty()) return;
    std::string line = transcriptLine(recordIsError ? "error" : "output", record);
    writeAt(recordStart, line);
    recordStart += off_t(line.size());
    record.clear();
}

// The record that grows is written over its shorter self, so that the file
// holds it whole at every moment; the descriptor's offset is left at the
// end, where a report written straight to it goes.
void TranscriptFile::writeAt(off_t at, const std::string& lines) {
    if (fd < 0 || failed) return;
    if (lseek(fd, at, SEEK_SET) < 0 || !writeFully(fd, lines)) fail();
}

void TranscriptFile::fail() {
    failed = true;
    reportUnwritableRecord("console transcript", path, std::strerror(errno));
}
