/*
 * Writes a WAV header and then a sine tone, each number low byte first whatever the machine's own
 * byte order.
 */
#include "wavfile.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace {

constexpr uint32_t kSampleRate = 44100;

void put16(std::ofstream& out, uint16_t value) {
    out.put(char(value & 0xff)).put(char(value >> 8));
}

void put32(std::ofstream& out, uint32_t value) {
    put16(out, uint16_t(value & 0xffff));
    put16(out, uint16_t(value >> 16));
}

}  // namespace

bool writeWav(const std::string& path, double seconds) {
    std::ofstream out(path, std::ios::binary);
    auto samples = uint32_t(std::lround(seconds * kSampleRate));
    uint32_t dataBytes = samples * 2;
    out << "RIFF";
    // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk, 8 of data
    // header, then the samples. Half a second is 22050 samples, 44100 data bytes and 44136 here.
    put32(out, 36 + dataBytes);
    out << "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, kSampleRate);
    put32(out, kSampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out << "data";
    put32(out, dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        double tone = std::sin(2 * M_PI * 440 * i / kSampleRate);
        put16(out, uint16_t(int16_t(std::lround(3000 * tone))));
    }
    return bool(out.flush());
}
