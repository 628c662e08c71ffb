// Writes the example's two sounds into the folder named on the command line:
// chime.wav, a fading high tone, and buzz.wav, a short low square wave. Both
// are 16-bit mono PCM WAV files at 22,050 samples a second.
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;

// The 44-byte header of a PCM WAV file, little-endian as the machines that
// run this are.
struct WavHeader {
    char riff[4] = {'R', 'I', 'F', 'F'};
    uint32_t riffSize = 0;
    char wave[8] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    uint32_t formatSize = 16;
    uint16_t pcm = 1, channels = 1;
    uint32_t rate = kRate, bytesPerSecond = kRate * 2;
    uint16_t bytesPerFrame = 2, bitsPerSample = 16;
    char data[4] = {'d', 'a', 't', 'a'};
    uint32_t dataSize = 0;
};
static_assert(sizeof(WavHeader) == 44, "a WAV header has 44 bytes");

// Writes seconds of sound whose sample at time t (in seconds) is wave(t), in [-1, 1].
bool writeSound(const std::string& path, double seconds,
                const std::function<double(double)>& wave) {
    std::vector<int16_t> samples(size_t(seconds * kRate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * wave(double(i) / kRate));
    WavHeader header;
    header.dataSize = uint32_t(samples.size() * sizeof(int16_t));
    header.riffSize = header.dataSize + 36;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(samples.data()), std::streamsize(header.dataSize));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: makesounds <folder>" << std::endl;
        return 2;
    }
    std::string folder = argv[1];
    mkdir(folder.c_str(), 0755);
    auto chime = [](double t) { return std::exp(-6 * t) * std::sin(2 * M_PI * 880 * t); };
    auto buzz = [](double t) { return std::sin(2 * M_PI * 110 * t) < 0 ? -0.5 : 0.5; };
    if (writeSound(folder + "/chime.wav", 0.4, chime) &&
        writeSound(folder + "/buzz.wav", 0.2, buzz)) {
        return 0;
    }
    std::cerr << "makesounds: cannot write into " << folder << std::endl;
    return 1;
}
