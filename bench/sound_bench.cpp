// playNamedSound against a bare playbin, in the same run, both playing the
// same 50 ms WAV file. For each play it measures the time from the call to
// the first sample reaching the sink (a probe on the sink's pad, which a
// tracer hook adds to every sink element as it is made) and the whole call.
// The summary gives each side's overhead beyond the sound's own length (goal
// for playNamedSound: at most 20 ms), its ratio to that length and the ratio
// of playNamedSound to the bare playbin.
#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sound.h"
#include "wavfile.h"

namespace {

constexpr double kSoundMs = 50;
constexpr double kOverheadGoalMs = 20;

std::atomic<GstClockTime> firstSample{0};
std::string sinkFactory;  // the sink that received the last first sample

GstPadProbeReturn onFirstBuffer(GstPad* pad, GstPadProbeInfo*, gpointer) {
    GstClockTime none = 0;
    if (firstSample.compare_exchange_strong(none, gst_util_get_timestamp())) {
        GstElement* sink = gst_pad_get_parent_element(pad);
        sinkFactory = GST_OBJECT_NAME(gst_element_get_factory(sink));
        gst_object_unref(sink);
    }
    return GST_PAD_PROBE_REMOVE;
}

// Tracer hook "element-new": every sink element gets the probe on its pad.
void onElementNew(GObject*, GstClockTime, GstElement* element) {
    if (!GST_OBJECT_FLAG_IS_SET(element, GST_ELEMENT_FLAG_SINK)) return;
    GstPad* pad = gst_element_get_static_pad(element, "sink");
    if (pad == nullptr) return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, onFirstBuffer, nullptr, nullptr);
    gst_object_unref(pad);
}

struct ProbeTracer {
    GstTracer parent;
};
struct ProbeTracerClass {
    GstTracerClass parentClass;
};
G_DEFINE_TYPE(ProbeTracer, probe_tracer, GST_TYPE_TRACER)
void probe_tracer_class_init(ProbeTracerClass*) {}
void probe_tracer_init(ProbeTracer* tracer) {
    gst_tracing_register_hook(GST_TRACER(tracer), "element-new", G_CALLBACK(onElementNew));
}

// Milliseconds of one play: to the first sample at the sink, and in all.
struct Timing {
    std::vector<double> firstSample, total;
};
Timing library, bare;

void timePlay(benchmark::State& state, Timing& timing, const std::function<void()>& play) {
    for (auto _ : state) {
        firstSample = 0;
        GstClockTime start = gst_util_get_timestamp();
        play();
        GstClockTime end = gst_util_get_timestamp();
        timing.total.push_back(double(end - start) / GST_MSECOND);
        if (firstSample != 0)
            timing.firstSample.push_back(double(firstSample - start) / GST_MSECOND);
    }
}

std::string soundPath() { return std::filesystem::absolute("Sounds/fifty.wav").string(); }

void playBarePlaybin() {
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    gchar* uri = gst_filename_to_uri(soundPath().c_str(), nullptr);
    g_object_set(playbin, "uri", uri, "audio-sink", sink, nullptr);
    g_free(uri);
    GstBus* bus = gst_element_get_bus(playbin);
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    auto end = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, end);
    if (message != nullptr) gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
}

void BM_playNamedSound(benchmark::State& state) {
    timePlay(state, library, [] { playNamedSound("fifty.wav"); });
}
void BM_barePlaybin(benchmark::State& state) { timePlay(state, bare, playBarePlaybin); }
BENCHMARK(BM_playNamedSound)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_barePlaybin)->Iterations(100)->UseRealTime()->Unit(benchmark::kMillisecond);

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSummary() {
    double ours = median(library.total), theirs = median(bare.total);
    std::printf("\nmedians over %zu plays of a %.0f ms WAV each (library sink: %s)\n",
                library.total.size(), kSoundMs, sinkFactory.c_str());
    std::printf("%-16s %16s %10s %12s %14s\n", "", "first sample ms", "total ms", "overhead ms",
                "total/length");
    auto row = [](const char* name, const Timing& timing) {
        double total = median(timing.total);
        std::printf("%-16s %16.2f %10.2f %12.2f %14.2f\n", name, median(timing.firstSample), total,
                    total - kSoundMs, total / kSoundMs);
    };
    row("playNamedSound", library);
    row("bare playbin", bare);
    std::printf("playNamedSound / bare playbin: %.2f\n", theirs > 0 ? ours / theirs : 0);
    std::printf("playNamedSound overhead %.2f ms, goal <= %.0f ms: %s\n", ours - kSoundMs,
                kOverheadGoalMs, ours - kSoundMs <= kOverheadGoalMs ? "met" : "over goal");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::string scratch = (std::filesystem::temp_directory_path() / "sound_bench.XXXXXX").string();
    if (mkdtemp(scratch.data()) == nullptr) return 1;
    std::filesystem::current_path(scratch);
    std::filesystem::create_directory("Sounds");
    if (!writeWav("Sounds/fifty.wav", kSoundMs / 1000)) return 1;
    gst_init(nullptr, nullptr);
    GstTracer* tracer = GST_TRACER(g_object_new(probe_tracer_get_type(), nullptr));
    playNamedSound("fifty.wav");  // starts GStreamer and picks the audio output
    benchmark::RunSpecifiedBenchmarks();
    printSummary();
    benchmark::Shutdown();
    gst_object_unref(tracer);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(scratch);
    return 0;
}
