// sound.h - short sound files played by name, to their end.
/**
 * @addtogroup sound
 *
 * Sounds live in the folder "Sounds" of the working directory; a name with
 * "/" reaches into its subfolders. The call returns when the sound has
 * finished; failures go through error():
 *
 *     playNamedSound("beep.wav");   // plays Sounds/beep.wav, then returns
 *     setSoundOn(false);
 *     playNamedSound("beep.wav");   // does nothing
 *
 * WAV, Ogg Vorbis, FLAC and MP3 files play. Without an audio output (no sound
 * server, no device) a sound still takes its own length, silently.
 *
 * @{
 */
#ifndef SUPPORTLIB_SOUND_H
#define SUPPORTLIB_SOUND_H

#include <string>

/// Names one existing, readable file by its absolute path, as getFSSpec
/// finds it: the way to ask whether a sound file is there before playing it.
///
///     FSSpec spec;
///     if (getFSSpec("Sounds", "beep.wav", &spec) == 0) cout << spec.path << endl;
///
/// @see getFSSpec(), playNamedSound()
struct FSSpec {
    std::string path;  ///< The file's absolute path.
};

/// Switches all sound on or off; while off, playNamedSound does nothing. On at start.
void setSoundOn(bool on);

/// Plays the file name in the folder "Sounds" and returns when it has ended.
/// Calls error() with "You must have GStreamer to play sounds" when the media
/// framework lacks its player, "Unable to initialize movie toolbox. error: "
/// and a code when the framework does not start, "Cannot find sound named "
/// + name + ".  Make sure that it exists and is in the Sounds folder." when
/// there is no such readable file, "Not a sound file: " + name + ". error: "
/// and a code when the file cannot be played as media, and "Not a wave file:
/// " + name when the media holds no sound.
void playNamedSound(std::string name);

/// Resolves the path folder + "/" + name (a relative folder is relative to the
/// working directory) into *spec. Returns 0 when it names a readable regular
/// file, otherwise the errno-style code of the failure (ENOENT, EACCES,
/// EISDIR for a directory, EINVAL for another kind of file); *spec is then
/// left alone.
int getFSSpec(std::string folder, std::string name, FSSpec* spec);
/// @}

#endif
