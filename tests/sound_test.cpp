// Sounds played from a scratch "Sounds" folder that each test fills with
// files it writes itself. Whatever the machine's audio output (a sound
// server, a device, or none), a sound takes its own length.
#include "sound.h"

#include <dirent.h>
#include <gst/gst.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catchable.h"
#include "scoped.h"
#include "subprocess.h"
#include "wavfile.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A scratch working directory with an empty "Sounds" folder; sound is on.
class SoundFolder : public CatchableErrors {
protected:
    // The base class is set up first and torn down last, so errors can be caught for as long as
    // the folder exists. The working directory moves to scratch because sounds are looked up in
    // the "Sounds" folder there.
    void SetUp() override {
        CatchableErrors::SetUp();
        // mkdtemp replaces the six X characters in the string itself, so pattern holds the real
        // path afterwards.
        std::string pattern = (fs::temp_directory_path() / "sound_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        scratch = pattern;
        fs::create_directory(scratch / "Sounds");
        previous = fs::current_path();
        fs::current_path(scratch);
    }
    void TearDown() override {
        // The sound setting and the working directory belong to the whole process and would carry
        // over into later tests. The directory is left before it is removed.
        setSoundOn(true);
        fs::current_path(previous);
        fs::remove_all(scratch);
        CatchableErrors::TearDown();
    }

    // Writes a tone of the given length as Sounds/name.
    void wav(const std::string& name, double seconds) {
        // Creates the folders in between, so a name such as "effects/short/tick.wav" works without
        // further preparation.
        fs::create_directories((scratch / "Sounds" / name).parent_path());
        ASSERT_TRUE(writeWav((scratch / "Sounds" / name).string(), seconds));
    }
    // Runs playNamedSound(name); the message of its error, or "" when it played.
    static std::string play(const std::string& name) {
        // An absent error becomes "", so one comparison covers both success and the exact message.
        // It uses no member of the fixture, which lets several threads call it at once.
        return errorMessageOf([&] { playNamedSound(name); }).value_or("");
    }

    fs::path scratch, previous;
};

// Runs the GStreamer pipeline description into the file at path, to its end.
void encode(const std::string& description, const fs::path& path) {
    // A test may encode before it plays anything, so GStreamer is started here as well; calling
    // gst_init again does no harm.
    gst_init(nullptr, nullptr);
    std::string whole = description + " ! filesink location=\"" + path.string() + "\"";
    GstElement* pipeline = gst_parse_launch(whole.c_str(), nullptr);
    ASSERT_NE(pipeline, nullptr) << whole;
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Combining two enum values with | gives an integer, which C++ does not turn back into the
    // enum by itself.
    auto end = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    // Setting the state only starts the work, which runs on other threads. The file is complete
    // once the end-of-stream message arrives; an error message also ends the wait, which has no
    // time limit.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, GST_CLOCK_TIME_NONE, end);
    EXPECT_EQ(GST_MESSAGE_TYPE(message), GST_MESSAGE_EOS) << whole;
    gst_message_unref(message);
    gst_object_unref(bus);
    // An element must be back in the NULL state before its last reference goes. The message and
    // the bus are references held by this function, so they are released too.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
}

std::string cannotFind(const std::string& name) {
    return "Cannot find sound named " + name +
           ".  Make sure that it exists and is in the Sounds folder.";
}

// True when message is "Not a sound file: " + name + ". error: " and a number.
bool isNotSoundWithCode(const std::string& message, const std::string& name) {
    std::string prefix = "Not a sound file: " + name + ". error: ";
    // A message shorter than the prefix also compares as different, so the substr below starts
    // within the string.
    if (message.compare(0, prefix.size(), prefix) != 0) return false;
    std::string code = message.substr(prefix.size());
    // The empty check is needed because a search in an empty string finds no wrong character
    // either. "-5" and "12" pass, "12 " does not.
    return !code.empty() && code.find_first_not_of("-0123456789") == std::string::npos;
}

double seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

// With sound off the name is not even looked up, so a missing file gives no error; the same name
// fails as soon as sound is on again.
TEST_F(SoundFolder, SoundOffSkipsEvenAMissingNameUntilItIsOnAgain) {
    setSoundOn(false);
    EXPECT_EQ(play("missing.wav"), "");
    setSoundOn(true);
    EXPECT_EQ(play("missing.wav"), cannotFind("missing.wav"));
}

TEST_F(SoundFolder, FilesThatHoldNoSoundAreRefusedWithTheirName) {
    struct Row {
        const char* what;
        std::function<void(const fs::path& sounds)> make;
        std::string name;
        std::string message;
    };
    auto text = [](const std::string& body) {
        // body is captured by value because the returned function runs in the loop below, long
        // after the argument has gone. The stream is a temporary, so the file is written and
        // closed when the statement ends.
        return [body](const fs::path& sounds) { std::ofstream(sounds / "beep.wav") << body; };
    };
    std::string notSound = "Not a sound file: beep.wav. error: ";
    const Row rows[] = {
        {"no file", [](const fs::path&) {}, "beep.wav", cannotFind("beep.wav")},
        {"a directory", [](const fs::path& s) { fs::create_directory(s / "beep.wav"); }, "beep.wav",
         cannotFind("beep.wav")},
        {"the folder itself", [](const fs::path&) {}, "", cannotFind("")},
        {"no file in a subfolder", [](const fs::path& s) { fs::create_directory(s / "sub"); },
         "sub/beep.wav", cannotFind("sub/beep.wav")},
        {"a text file", text("This is not a sound at all, only some words.\n"), "beep.wav",
         notSound + std::to_string(GST_STREAM_ERROR_TYPE_NOT_FOUND)},
        {"an empty file", text(""), "beep.wav",
         notSound + std::to_string(GST_STREAM_ERROR_TYPE_NOT_FOUND)},
        {"a PNG image",
         [](const fs::path& s) {
             // The name ends in .wav but the content decides: data of a known type without sound
             // gives "Not a wave file", while data of no known type gives an error code. The video
             // further down takes the first path as well.
             QImage image(8, 8, QImage::Format_RGB32);
             image.fill(0x3366cc);
             image.save(QString::fromStdString((s / "beep.wav").string()), "PNG");
         },
         "beep.wav", "Not a wave file: beep.wav"},
        {"a FIFO", [](const fs::path& s) { mkfifo((s / "beep.wav").c_str(), 0600); }, "beep.wav",
         notSound + std::to_string(EINVAL)},
        {"a device", [](const fs::path& s) { fs::create_symlink("/dev/zero", s / "beep.wav"); },
         "beep.wav", notSound + std::to_string(EINVAL)},
        {"a name with a NUL byte", [](const fs::path& s) { writeWav((s / "beep").string(), 0.05); },
         std::string("beep\0.wav", 9), cannotFind(std::string("beep\0.wav", 9))},
        {"a silent video",
         [](const fs::path& s) {
             encode("videotestsrc num-buffers=5 ! jpegenc ! avimux", s / "beep.wav");
         },
         "beep.wav", "Not a wave file: beep.wav"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Every row starts from an empty folder, since nearly all of them use the name beep.wav
        // and would otherwise find what the row before left. That includes the file "beep" of the
        // NUL row, a good sound that would play if the name were cut at its NUL byte.
        fs::remove_all(scratch / "Sounds");
        fs::create_directory(scratch / "Sounds");
        row.make(scratch / "Sounds");
        EXPECT_EQ(play(row.name), row.message) << row.what;
    }
}

// GStreamer starts once, whichever thread plays first.
TEST_F(SoundFolder, ThreadsThatPlayAtOnceAllPlay) {
    wav("short.wav", 0.05);
    // The vector has its full size before a thread starts, so the references stay valid, and each
    // thread writes only its own element. A thread that never stored a result leaves "not played"
    // behind.
    std::vector<std::string> results(4, "not played");
    std::vector<std::thread> players;
    for (std::string& result : results) {
        players.emplace_back([&result] { result = play("short.wav"); });
    }
    for (std::thread& player : players) player.join();
    EXPECT_EQ(results, std::vector<std::string>(4, ""));
}

TEST_F(SoundFolder, NamesWithSlashesReachIntoSubfolders) {
    wav("effects/short/tick.wav", 0.05);
    // Space, # and % have a meaning in a URI, where # starts a fragment and % an escape, so a path
    // passed on as a URI without escaping would name another file.
    wav("my sounds/tick #1 at 100%.wav", 0.05);
    EXPECT_EQ(play("effects/short/tick.wav"), "");
    EXPECT_EQ(play("my sounds/tick #1 at 100%.wav"), "");
    // A folder counts as not found, and a bare name is not searched for in subfolders.
    EXPECT_EQ(play("effects/short"), cannotFind("effects/short"));
    EXPECT_EQ(play("tick.wav"), cannotFind("tick.wav"));
}

TEST_F(SoundFolder, AHalfSecondSoundBlocksForItsLength) {
    wav("tick.wav", 0.01);
    wav("half.wav", 0.5);
    // The time GStreamer takes to start would otherwise count towards the upper limit of one
    // second below.
    ASSERT_EQ(play("tick.wav"), "");  // starts GStreamer
    auto start = Clock::now();
    EXPECT_EQ(play("half.wav"), "");
    double took = seconds(Clock::now() - start);
    EXPECT_GE(took, 0.5);
    EXPECT_LT(took, 1.0);
}

TEST_F(SoundFolder, OggVorbisFlacAndMp3Play) {
    struct Row {
        const char* name;
        const char* encoder;
    };
    const Row rows[] = {
        {"tone.ogg", "vorbisenc ! oggmux"},
        {"tone.flac", "flacenc"},
        {"tone.mp3", "lamemp3enc"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // 0.3 s of a tone at 44,100 samples a second.
        encode(std::string("audiotestsrc num-buffers=13 samplesperbuffer=1024 ! audioconvert ! ") +
                   row.encoder,
               scratch / "Sounds" / row.name);
        EXPECT_EQ(play(row.name), "") << row.name;
    }
}

TEST_F(SoundFolder, DamagedWavFilesPlayWhatTheyHoldOrFailWithACode) {
    struct Row {
        const char* what;
        size_t keptBytes;
        bool plays;
    };
    wav("whole.wav", 0.2);
    std::ifstream whole(scratch / "Sounds" / "whole.wav", std::ios::binary);
    // The stream buffer iterators copy every byte, where reading with >> would skip white space.
    // The extra parentheses keep the line from being read as the declaration of a function.
    std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
    // The usual header takes 44 bytes: 12 for RIFF, 24 for the format and 8 to open the data. With
    // 44 bytes only the samples are gone, 20 end just before the format's fields, and 12 end
    // before the format begins.
    const Row rows[] = {
        {"no samples", 44, true},
        {"cut short", 44 + 2000, true},
        {"cut in the format", 20, false},
        {"no format", 12, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::ofstream(scratch / "Sounds" / "damaged.wav", std::ios::binary)
            << bytes.substr(0, row.keptBytes);
        std::string message = play("damaged.wav");
        if (row.plays) {
            EXPECT_EQ(message, "") << row.what;
        } else {
            EXPECT_TRUE(isNotSoundWithCode(message, "damaged.wav")) << row.what << ": " << message;
        }
    }
}

// User and system time of all threads in the process, so work on GStreamer's own threads counts
// too.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto toSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// Waiting in a busy loop would use about a second of processor time for the one-second sound; a
// tenth of that is allowed. The first play keeps the cost of starting up out of the measurement.
TEST_F(SoundFolder, TheProcessIdlesWhileASoundPlays) {
    wav("warm-up.wav", 0.01);
    wav("second.wav", 1.0);
    ASSERT_EQ(play("warm-up.wav"), "");
    double before = processorSeconds();
    ASSERT_EQ(play("second.wav"), "");
    EXPECT_LE(processorSeconds() - before, 0.1);
}

// The count includes ".", ".." and the descriptor that opendir itself holds. These three are there
// in every call, so only the difference between two counts means anything.
int openDescriptors() {
    int count = 0;
    DIR* fds = opendir("/proc/self/fd");
    while (readdir(fds) != nullptr) ++count;
    closedir(fds);
    return count;
}

long residentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string field;
    long value = 0;
    // Reads word by word until the label: "VmRSS: 5120 kB" gives 5120. Without such a line the
    // result is 0.
    while (status >> field) {
        if (field == "VmRSS:" && status >> value) return value;
    }
    return value;
}

// AddressSanitizer holds freed memory back from reuse, so the resident size
// grows there anyway; its leak check covers that build.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kFreedMemoryIsHeldBack = true;
#else
constexpr bool kFreedMemoryIsHeldBack = false;
#endif

TEST_F(SoundFolder, AThousandPlaysLeaveMemoryAndDescriptorsWhereTheyWere) {
    wav("click.wav", 0.01);
    // Twenty plays first let one-time allocations and descriptors settle, so that the figures
    // taken next are a steady base.
    for (int i = 0; i < 20; ++i) ASSERT_EQ(play("click.wav"), "");
    int descriptors = openDescriptors();
    long resident = residentKilobytes();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(play("click.wav"), "") << "play " << i;
    EXPECT_EQ(openDescriptors(), descriptors);
    if (!kFreedMemoryIsHeldBack) {
        // 2,048 kB over 1,000 plays allows about 2 kB each, so a larger leak per play fails the
        // test.
        EXPECT_LT(residentKilobytes() - resident, 2048);
    }
    std::ofstream(scratch / "Sounds" / "text.wav") << "not a sound";
    // Counted afresh so that the loop below judges refused files alone; a failed play has to close
    // whatever it opened.
    descriptors = openDescriptors();
    for (int i = 0; i < 100; ++i) ASSERT_NE(play("text.wav"), "");
    EXPECT_EQ(openDescriptors(), descriptors);
}

// The sound program in plain mode, in the scratch folder, with extra
// environment settings.
ProcessResult runSoundProgram(const fs::path& folder,
                              std::map<std::string, std::optional<std::string>> settings = {}) {
    ProcessOptions options = plainMode();
    // This replaces the whole environment map from plainMode(). The two settings after it take
    // precedence over the same names in settings, and std::nullopt stands for a variable that is
    // not set.
    options.environment = settings;
    options.environment["NOCONSOLE"] = "";
    options.environment["SOUND_DIR"] = folder.string();
    return runProcess({SOUND_PROGRAM}, options);
}

// Skipping missing.wav appears on standard output because sound was off; the same name then ends
// the program with status 1.
TEST_F(SoundFolder, PlainModePlaysThenEndsAtTheFirstError) {
    ProcessResult result = runSoundProgram(scratch);
    EXPECT_EQ(result.standardOutput,
              "half.wav took 0.5 s to 1 s: yes\nsound off: missing.wav skipped\n");
    EXPECT_EQ(result.standardError, "Error: " + cannotFind("missing.wav") + "\n");
    EXPECT_EQ(result.exitStatus, 1);
}

TEST_F(SoundFolder, WithoutItsPlayerGStreamerIsReportedMissingUntilItIsThere) {
    fs::create_directory(scratch / "no-plugins");
    // The system plugin path points to an empty folder and the other two paths are unset, so
    // GStreamer finds no player. A registry file of its own keeps a plugin list cached earlier
    // from being used or overwritten.
    ProcessResult result =
        runSoundProgram(scratch, {{"TEST_ACTION", "retry"},
                                  {"GST_PLUGIN_SYSTEM_PATH_1_0", (scratch / "no-plugins").string()},
                                  {"GST_PLUGIN_PATH_1_0", std::nullopt},
                                  {"GST_PLUGIN_PATH", std::nullopt},
                                  {"GST_REGISTRY_1_0", (scratch / "registry.bin").string()}});
    // Two failures and then a played sound show that a failed start is not remembered: each play
    // looks for the player again.
    EXPECT_EQ(result.standardOutput,
              "You must have GStreamer to play sounds\n"
              "You must have GStreamer to play sounds\n"
              "half.wav took 0.5 s to 1 s: yes\n");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(result.exitStatus, 0);
}

TEST(GetFSSpec, GivesTheAbsolutePathOfAReadableFileOrAnErrnoCode) {
    TemporaryFolder scratch("fsspec");
    const fs::path& folder = scratch.path();
    fs::create_directory(folder / "pictures");
    std::ofstream(folder / "pictures" / "one.png") << "x";
    struct Row {
        std::string folder, name;
        int result;
        std::string path;
    };
    // A trailing slash and ".." are resolved in the path handed back. A folder gives EISDIR and a
    // device EINVAL, so a caller can tell these from a missing file.
    const Row rows[] = {
        {folder.string(), "pictures/one.png", 0, (folder / "pictures" / "one.png").string()},
        {folder.string() + "/pictures/", "../pictures/one.png", 0,
         (folder / "pictures" / "one.png").string()},
        {folder.string(), "pictures/two.png", ENOENT, "unchanged"},
        {folder.string(), "pictures", EISDIR, "unchanged"},
        {"/dev", "null", EINVAL, "unchanged"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder + " " + row.name);
        // Each row begins with a marker as its path, which shows that a failure leaves the
        // caller's struct untouched.
        FSSpec spec{"unchanged"};
        EXPECT_EQ(getFSSpec(row.folder, row.name, &spec), row.result)
            << row.folder << " " << row.name;
        EXPECT_EQ(spec.path, row.path) << row.folder << " " << row.name;
    }
}

}  // namespace
