// A user program for the sound tests, run in plain mode and in its console
// window. It works in the folder SOUND_DIR, where it writes Sounds/tick.wav
// and Sounds/half.wav. By default it plays them and says whether half.wav
// took from 0.5 s to 1 s, plays a missing sound with sound off, then lets the
// error of a missing sound with sound on end it.
// TEST_ACTION=retry: with GStreamer's plugins out of reach, calls
// playNamedSound twice and prints each error, then adds the plugins of
// GST_PLUGINS_DIR to GStreamer's registry and plays half.wav.
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "error.h"
#include "sound.h"
#include "wavfile.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Plays tick.wav, which starts GStreamer (on a fresh machine that first reads
// all its plugins), then times half.wav.
void playTimed() {
    playNamedSound("tick.wav");
    auto start = std::chrono::steady_clock::now();
    playNamedSound("half.wav");
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    bool inBounds = took.count() >= 0.5 && took.count() < 1.0;
    std::cout << "half.wav took 0.5 s to 1 s: " << (inBounds ? "yes" : "no") << std::endl;
}

int retry() {
    _errorsAreCatchable = true;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            playNamedSound("half.wav");
            std::cout << "played without plugins" << std::endl;
        } catch (ErrorException& ex) {
            std::cout << ex.getMessage() << std::endl;
        }
    }
    gst_registry_scan_path(gst_registry_get(), GST_PLUGINS_DIR);
    playTimed();
    return 0;
}

}  // namespace

int Main() {
    if (chdir(environment("SOUND_DIR").c_str()) != 0) error("no folder SOUND_DIR");
    mkdir("Sounds", 0755);
    if (!writeWav("Sounds/half.wav", 0.5) || !writeWav("Sounds/tick.wav", 0.01)) {
        error("cannot write into Sounds");
    }
    if (environment("TEST_ACTION") == "retry") return retry();
    playTimed();
    setSoundOn(false);
    playNamedSound("missing.wav");
    std::cout << "sound off: missing.wav skipped" << std::endl;
    setSoundOn(true);
    playNamedSound("missing.wav");
    std::cout << "not reached" << std::endl;
    return 0;
}
