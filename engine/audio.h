// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Background music and sound effects by file name. Depends on files.h and SDL_mixer (wav, mp3,
// ogg). One Audio per program: it opens and closes the sound device. It does no mixing of its
// own, no fades and no ducking; without a sound device every call is a reported no-op.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

class Files;

// One call to Audio, as the trace records it.
struct AudioEvent {
    enum Kind { MusicPlay, MusicStop, MusicVolume, EffectPlay, EffectStop, EffectsStop } kind;
    std::string file{};  // the name asked for (plays) or the file of the stopped effect
    bool loop = false;
    int id = 0;         // effect id: given (EffectPlay, 0 if nothing plays) or asked (EffectStop)
    float volume = 1;   // music volume 0..1 (MusicPlay, MusicVolume); effects play at 1
    bool found = true;  // plays: the file was found and decoded; EffectStop: the id was playing
};

class Audio {
public:
    // Effects that can sound at once; one more takes the channel of the oldest.
    static constexpr int kChannels = 32;

    // Opens the sound device (44100 Hz, stereo, `bufferFrames` per mixing round). Keeps a
    // reference to `files`, which must outlive it. If the device cannot open, logs one line and
    // every call becomes a no-op.
    explicit Audio(const Files& files, int bufferFrames = 2048);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // True when the sound device is open.
    bool available() const { return open_; }

    // Starts this music file from the beginning in place of any other; a missing one leaves
    // silence. Plays at the current music volume.
    void playMusic(std::string_view file, bool loop = true);
    void stopMusic();
    // The player's music volume, clamped to 0..1; kept across tracks.
    void setMusicVolume(float volume);
    float musicVolume() const { return musicVolume_; }
    bool musicPlaying() const;

    // Plays an effect at full gain; returns its id (> 0), or 0 when nothing plays.
    int playEffect(std::string_view file, bool loop = false);
    // Stops the effect with this id; does nothing if it has ended (its channel may be reused).
    void stopEffect(int id);
    void stopAllEffects();
    // Files of the effects still sounding, oldest first.
    std::vector<std::string> playingEffects() const;

    // Pauses the music and every sounding effect where they are (the app in the background), or
    // lets them go on. Sounds started while paused wait too. Not reported to the observer.
    void setPaused(bool paused);
    bool paused() const { return paused_; }

    // Hears every call above, including those for missing files and those without a device.
    void setObserver(std::function<void(const AudioEvent&)> observer);

private:
    struct Channel {
        int id = 0;  // 0: never used
        std::string file;
    };

    // The full path of a sound, or empty (warned once per name) when it is missing.
    std::string locate(std::string_view file);
    // The decoded effect, cached by path; nullptr (warned once) if it does not decode.
    Mix_Chunk* chunk(std::string_view file, const std::string& path);
    void warnOnce(std::string_view file, const std::string& line);
    bool channelPlays(int channel) const;
    void report(const AudioEvent& event);

    const Files& files_;
    bool open_ = false;
    float musicVolume_ = 1;
    bool paused_ = false;
    Mix_Music* music_ = nullptr;
    int nextId_ = 1;
    std::vector<Channel> channels_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;  // by path; nullptr: does not decode
    std::unordered_set<std::string> warned_;              // names already reported
    std::function<void(const AudioEvent&)> observer_;
};

}  // namespace eng
