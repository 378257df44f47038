// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "files.h"
#include "log.h"

namespace eng {

namespace {
// Plays one music track and a pool of overlapping effects through SDL_mixer, and tells an observer
// about play, stop and volume calls. A play call first resolves the name to a path, then loads the
// sound, starts it and reports the outcome last. Whether the device opened is settled once in the
// constructor; after that the open flag guards the mixer calls, while reporting goes on without a
// device. Decoded effects stay cached until destruction, whereas music is loaded afresh for each
// play.
constexpr int kFrequency = 44100;
constexpr int kStereo = 2;
}  // namespace

Audio::Audio(const Files& files, int bufferFrames) : files_(files), channels_(kChannels) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("AUDIO: no sound device, playing silently (") + SDL_GetError() + ")");
        return;
    }
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    const int decoders = Mix_Init(wanted);
    // A missing decoder is only logged, so sounds in other formats can still play.
    if (!(decoders & MIX_INIT_MP3)) {
        logLine(std::string("AUDIO: no mp3 decoder (") + Mix_GetError() + ")");
    }
    if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kStereo, bufferFrames) != 0) {
        logLine(std::string("AUDIO: cannot open the sound device, playing silently (") +
                Mix_GetError() + ")");
        // Undoes the setup here because the destructor returns early when the device never opened.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    Mix_VolumeMusic(MIX_MAX_VOLUME);
}

// Playback is halted before anything is freed, since the mixer reads from the music and chunks
// while they sound. Both are freed before the device closes.
Audio::~Audio() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    for (auto& [path, chunk] : chunks_) {
        // The cache also holds nullptr for files that did not decode.
        if (chunk) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::setObserver(std::function<void(const AudioEvent&)> observer) {
    observer_ = std::move(observer);
}

void Audio::report(const AudioEvent& event) {
    if (observer_) observer_(event);
}

// Keyed by name alone, not by message: a name already logged as missing is not logged again if it
// later fails to decode.
void Audio::warnOnce(std::string_view file, const std::string& line) {
    if (warned_.insert(std::string(file)).second) logLine(line);
}

std::string Audio::locate(std::string_view file) {
    if (auto path = files_.fullPath(file)) return *path;
    warnOnce(file, "AUDIO: missing sound '" + std::string(file) + "'");
    return {};
}

Mix_Chunk* Audio::chunk(std::string_view file, const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) {
        warnOnce(file,
                 "AUDIO: cannot decode sound '" + std::string(file) + "' (" + Mix_GetError() + ")");
    }
    // A failed load is cached too, so a broken file is not read again on every play.
    chunks_.emplace(path, c);
    return c;
}

// The id stays in the slot after an effect ends, so the mixer must also confirm that the channel
// is still active. A paused channel still counts as playing.
bool Audio::channelPlays(int channel) const {
    return channels_[channel].id != 0 && Mix_Playing(channel) != 0;
}

// --- music

void Audio::playMusic(std::string_view file, bool loop) {
    AudioEvent event{.kind = AudioEvent::MusicPlay,
                     .file = std::string(file),
                     .loop = loop,
                     .volume = musicVolume_,
                     .found = false};
    const std::string path = locate(file);
    // The old track goes even when the new file is missing, which is what leaves silence.
    if (open_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
        if (!path.empty()) {
            music_ = Mix_LoadMUS(path.c_str());
            if (!music_) {
                warnOnce(file, "AUDIO: cannot decode sound '" + std::string(file) + "' (" +
                                   Mix_GetError() + ")");
            } else if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
                logLine("AUDIO: cannot play music '" + std::string(file) + "' (" + Mix_GetError() +
                        ")");
            } else {
                Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
                // Pausing acts on music that has already started, so this has to follow the play
                // call.
                if (paused_) Mix_PauseMusic();
                event.found = true;
            }
        }
    } else {
        // With no device nothing is decoded, so found only means that the file exists.
        event.found = !path.empty();
    }
    report(event);
}

void Audio::stopMusic() {
    if (open_) {
        Mix_HaltMusic();
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    report({.kind = AudioEvent::MusicStop});
}

void Audio::setMusicVolume(float volume) {
    // NaN is handled first because clamp would let it through to lround. A volume of 0.3 gives 0.3
    // * 128 = 38.4, so the mixer gets 38.
    musicVolume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_VolumeMusic(static_cast<int>(std::lround(musicVolume_ * MIX_MAX_VOLUME)));
    report({.kind = AudioEvent::MusicVolume, .volume = musicVolume_});
}

void Audio::setPaused(bool paused) {
    if (paused == paused_) return;
    // Kept even without a device, so paused() still answers correctly.
    paused_ = paused;
    if (!open_) return;
    if (paused) {
        Mix_PauseMusic();
        Mix_Pause(-1);
    } else {
        Mix_ResumeMusic();
        Mix_Resume(-1);
    }
}

bool Audio::musicPlaying() const {
    return open_ && music_ && Mix_PlayingMusic() != 0;
}

// --- effects

int Audio::playEffect(std::string_view file, bool loop) {
    AudioEvent event{
        .kind = AudioEvent::EffectPlay, .file = std::string(file), .loop = loop, .found = false};
    const std::string path = locate(file);
    Mix_Chunk* c = nullptr;
    if (!path.empty()) {
        if (open_) {
            c = chunk(file, path);
        }
        event.found = open_ ? c != nullptr : true;
    }
    if (c) {
        const int loops = loop ? -1 : 0;
        int channel = Mix_PlayChannel(-1, c, loops);
        if (channel < 0) {
            // Every channel is busy: the oldest effect gives way (ids grow with time).
            int oldest = -1;
            // With ids 40, 12 and 31 sounding, the channel holding 12 is chosen.
            for (int i = 0; i < kChannels; ++i) {
                if (channelPlays(i) && (oldest < 0 || channels_[i].id < channels_[oldest].id))
                    oldest = i;
            }
            // Effects can end on their own between the failed play and this scan, leaving no
            // candidate; channel 0 then serves.
            if (oldest < 0) oldest = 0;
            Mix_HaltChannel(oldest);
            channel = Mix_PlayChannel(oldest, c, loops);
        }
        if (channel >= 0 && channel < kChannels) {
            Mix_Volume(channel, MIX_MAX_VOLUME);
            // A newly started channel runs even if the others were paused earlier, so it is paused
            // individually.
            if (paused_) Mix_Pause(channel);
            channels_[channel] = {nextId_++, std::string(file)};
            event.id = channels_[channel].id;
        } else {
            logLine("AUDIO: cannot play sound '" + std::string(file) + "' (" + Mix_GetError() +
                    ")");
        }
    }
    report(event);
    return event.id;
}

void Audio::stopEffect(int id) {
    AudioEvent event{.kind = AudioEvent::EffectStop, .id = id, .found = false};
    if (open_ && id > 0) {
        for (int i = 0; i < kChannels; ++i) {
            // Ids are not reused when a channel is, so an old id cannot stop the effect that took
            // over its channel.
            if (channels_[i].id == id && channelPlays(i)) {
                Mix_HaltChannel(i);
                event.file = channels_[i].file;
                event.found = true;
                break;
            }
        }
    }
    report(event);
}

void Audio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
    report({.kind = AudioEvent::EffectsStop});
}

std::vector<std::string> Audio::playingEffects() const {
    // Pointers into channels_ stay valid because the vector keeps the size set in the constructor.
    std::vector<const Channel*> playing;
    if (open_) {
        for (int i = 0; i < kChannels; ++i) {
            if (channelPlays(i)) playing.push_back(&channels_[i]);
        }
    }
    // Channel order says nothing about age, as freed channels are reused; ids grow with each
    // start.
    std::sort(playing.begin(), playing.end(),
              [](const Channel* a, const Channel* b) { return a->id < b->id; });
    std::vector<std::string> files;
    files.reserve(playing.size());
    for (const Channel* c : playing) files.push_back(c->file);
    return files;
}

}  // namespace eng
