// Sound files that the sound tests write themselves.
#ifndef TESTS_SUPPORT_WAVFILE_H
#define TESTS_SUPPORT_WAVFILE_H

#include <string>

/// Writes a mono 16-bit PCM WAV file at path holding a 440 Hz tone of the
/// given length at 44,100 samples a second. Returns false when the file
/// cannot be written.
bool writeWav(const std::string& path, double seconds);

#endif
