/*
 * sound-mac.cpp - sound playback on GStreamer 1.0.
 *
 * How each step of playing a named sound is done here:
 *
 *   step                   | GStreamer 1.0
 *   -----------------------+-------------------------------------------------
 *   start the media        | gst_init_check, once per process, under a lock, by
 *   framework              | the first thread that plays; its GError code
 *                          | goes into "Unable to initialize movie toolbox.
 *                          | error: " + code, and `initialized` stays false so
 *                          | the next call tries again
 *   framework present      | the "playbin" and "fakesink" elements exist, else
 *                          | "You must have GStreamer to play sounds"
 *   the file to play       | FSSpec: the absolute path of folder + "/" + name,
 *                          | a readable regular file (realpath, stat, access);
 *                          | a FIFO, a device or a file that cannot be read is
 *                          | "Not a sound file: " + name + ". error: " + errno
 *   open the file as media | a playbin on the file's URI, brought to PAUSED;
 *                          | an error message on its bus gives "Not a sound
 *                          | file: " + name + ". error: " + the GError code
 *   media holds sound      | playbin's "n-audio" once paused; none (an image, a
 *                          | silent video) gives "Not a wave file: " + name
 *   close the file         | nothing: the file stays with the pipeline, which
 *                          | closes it when it goes back to NULL
 *   play to the end        | PLAYING, then one blocking wait on the bus for
 *                          | end-of-stream or an error (which gives "Not a
 *                          | sound file" too): the calling thread sleeps
 *                          | while the sound plays
 *   audio output           | the sink that autoaudiosink settles on when first
 *                          | asked; when none reaches an output (no sound
 *                          | server, no device) a fakesink with sync=true,
 *                          | which takes the sound's own length in silence
 *   dispose                | state NULL and unref of pipeline and bus, on
 *                          | every path, before any error is raised
 *
 * Only audio is decoded (playbin's audio flag alone): a video's pictures and
 * subtitles are never shown.
 */
#include <errno.h>
#include <gst/gst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "error.h"
#include "private/lockorderpriv.h"
#include "private/threadsafetypriv.h"
#include "sound.h"
#include "strlib.h"

namespace {

std::atomic<bool> soundsOn{true};

// GStreamer is started once, by whichever thread plays first, and the sink
// chosen then; both under startLock (any thread that plays).
Mutex startLock SUPPORTLIB_LEAF_LOCK;
bool initialized SUPPORTLIB_GUARDED_BY(startLock) = false;

// The factory of the sink that reaches an audio output; empty for the silent
// fake sink. Written once under startLock before initialized is set.
std::string audioSinkFactory;

// playbin's flag that selects audio streams alone.
constexpr int kPlayAudioOnly = 1 << 1;

struct ObjectUnref {
    void operator()(void* object) const { gst_object_unref(object); }
};
struct PipelineRelease {
    void operator()(GstElement* pipeline) const {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
};
struct MessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct ErrorFree {
    void operator()(GError* failure) const { g_error_free(failure); }
};
using Pipeline = std::unique_ptr<GstElement, PipelineRelease>;
using Bus = std::unique_ptr<GstBus, ObjectUnref>;
using Message = std::unique_ptr<GstMessage, MessageUnref>;
using Failure = std::unique_ptr<GError, ErrorFree>;

bool hasElement(const char* factoryName) {
    GstElementFactory* factory = gst_element_factory_find(factoryName);
    if (factory == nullptr) return false;
    gst_object_unref(factory);
    return true;
}

bool isGStreamerInstalled() { return hasElement("playbin") && hasElement("fakesink"); }

std::string childFactoryName(GstBin* bin) {
    std::string name;
    GST_OBJECT_LOCK(bin);
    if (bin->children != nullptr) {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(bin->children->data));
        if (factory != nullptr) name = GST_OBJECT_NAME(factory);
    }
    GST_OBJECT_UNLOCK(bin);
    return name;
}

// Asks autoaudiosink once which sink opens an output here; "" when none
// does, and it would fall back to a fake sink of its own.
std::string workingAudioSinkFactory() {
    GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
    if (probe == nullptr) return "";
    gst_object_ref_sink(probe);
    std::string found;
    if (gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        found = childFactoryName(GST_BIN(probe));
    }
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    return found == "fakesink" ? "" : found;
}

// A sink that takes buffers in step with the clock and drops them.
GstElement* makeSilentSink() {
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

GstElement* makeAudioSink() {
    if (!audioSinkFactory.empty()) {
        GstElement* sink = gst_element_factory_make(audioSinkFactory.c_str(), nullptr);
        if (sink != nullptr) return sink;
    }
    return makeSilentSink();
}

// Starts GStreamer unless it has been; an error leaves it to the next call.
void initializeOnce() {
    MutexLock hold(startLock);
    if (initialized) return;
    GError* started = nullptr;
    if (!gst_init_check(nullptr, nullptr, &started)) {
        Failure failure(started);
        error("Unable to initialize movie toolbox. error: " +
              integerToString(failure ? failure->code : -1));
    }
    if (!isGStreamerInstalled()) error("You must have GStreamer to play sounds");
    audioSinkFactory = workingAudioSinkFactory();
    initialized = true;
}

Pipeline makePlayer(const std::string& path) {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    gst_object_ref_sink(playbin);
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "flags", kPlayAudioOnly, "audio-sink", makeAudioSink(),
                 nullptr);
    g_free(uri);
    return Pipeline(playbin);
}

// The GError code of an error message; -1 when there is none to say why.
int errorCode(GstMessage* message) {
    if (message == nullptr || GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return -1;
    GError* parsed = nullptr;
    gst_message_parse_error(message, &parsed, nullptr);
    Failure failure(parsed);
    return failure ? failure->code : -1;
}

// The code of the error that made a change of state fail.
int failureCode(GstBus* bus) {
    Message message(gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR));
    return errorCode(message.get());
}

// Sleeps until the bus reports a message of the awaited kind (nothing) or an
// error (its code).
std::optional<int> await(GstBus* bus, GstMessageType awaited) {
    auto types = static_cast<GstMessageType>(awaited | GST_MESSAGE_ERROR);
    Message message(gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, types));
    if (message != nullptr && GST_MESSAGE_TYPE(message.get()) != GST_MESSAGE_ERROR) {
        return std::nullopt;
    }
    return errorCode(message.get());
}

// Opens the media and fills the pipeline; the error code when that fails.
std::optional<int> pause(GstElement* pipeline, GstBus* bus) {
    GstStateChangeReturn change = gst_element_set_state(pipeline, GST_STATE_PAUSED);
    if (change == GST_STATE_CHANGE_FAILURE) return failureCode(bus);
    if (change != GST_STATE_CHANGE_ASYNC) return std::nullopt;
    return await(bus, GST_MESSAGE_ASYNC_DONE);
}

// Plays the paused pipeline to its end; the error code when that fails.
std::optional<int> playUntilEnd(GstElement* pipeline, GstBus* bus) {
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        return failureCode(bus);
    }
    return await(bus, GST_MESSAGE_EOS);
}

int audioStreams(GstElement* playbin) {
    gint count = 0;
    g_object_get(playbin, "n-audio", &count, nullptr);
    return count;
}

// Plays the file to its end; the message of the failure, or "" when it played.
std::string playToEnd(const FSSpec& spec, const std::string& name) {
    Pipeline player = makePlayer(spec.path);
    Bus bus(gst_element_get_bus(player.get()));
    std::optional<int> failure = pause(player.get(), bus.get());
    if (!failure && audioStreams(player.get()) == 0) return "Not a wave file: " + name;
    if (!failure) failure = playUntilEnd(player.get(), bus.get());
    if (failure) return "Not a sound file: " + name + ". error: " + integerToString(*failure);
    return "";
}

}  // namespace

void setSoundOn(bool on) { soundsOn = on; }

int getFSSpec(std::string folder, std::string name, FSSpec* spec) {
    // A name is bytes up to its end: one with a NUL names no file.
    if (name.find('\0') != std::string::npos) return ENOENT;
    std::string path = folder + "/" + name;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr),
                                                         &std::free);
    if (resolved == nullptr) return errno;
    struct stat info;
    if (stat(resolved.get(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if (access(resolved.get(), R_OK) != 0) return errno;
    if (spec != nullptr) spec->path = resolved.get();
    return 0;
}

// Whether getFSSpec's code says that there is no file of that name, rather
// than one that cannot be read (a FIFO, a device, a file without leave).
bool isMissing(int code) {
    return code == ENOENT || code == ENOTDIR || code == EISDIR || code == ELOOP ||
           code == ENAMETOOLONG;
}

void playNamedSound(std::string name) {
    if (!soundsOn) return;
    initializeOnce();
    FSSpec spec;
    int found = getFSSpec("Sounds", name, &spec);
    if (isMissing(found)) {
        error("Cannot find sound named " + name +
              ".  Make sure that it exists and is in the Sounds folder.");
    }
    if (found != 0) error("Not a sound file: " + name + ". error: " + integerToString(found));
    std::string failure = playToEnd(spec, name);
    if (!failure.empty()) error(failure);
}
