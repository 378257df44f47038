// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Audio on the dummy sound driver: effect ids and channels, music volume, missing and broken
// sounds, the observer's record, mp3 decoding and the silent mode without a device.
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio.h"
#include "files.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Writes a 16-bit mono PCM WAV of a sine tone.
void writeWav(const fs::path& path, double seconds, int rate = 22050) {
    // The count is cut to whole samples: 0.3 s at 22050 Hz gives 6615 samples and so 13230 data
    // bytes, at two bytes a sample.
    const uint32_t samples = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    // WAV header fields are little-endian, so the bytes are shifted out lowest first whatever the
    // host's own order: 22050 (0x5622) goes out as 22 56 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.put(static_cast<char>(v & 0xff));
        out.put(static_cast<char>(v >> 8));
    };
    out << "RIFF";
    // The RIFF size counts all that follows this field: 4 bytes of "WAVE", 24 of the format chunk,
    // 8 of the data chunk's header, which makes 36, and then the samples.
    u32(36 + dataBytes);
    out << "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<uint32_t>(rate));
    // Bytes a second, then bytes a frame, then bits a sample; the three have to agree with one
    // 16-bit channel.
    u32(static_cast<uint32_t>(rate) * 2);
    u16(2);
    u16(16);
    out << "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        // The step of 0.1 radian makes a tone of about 351 Hz at 22050 Hz, at roughly a quarter of
        // full scale. The value goes through int16_t first because converting a negative double
        // straight to an unsigned type is undefined.
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
    }
}

// Gives each test its own temporary folder of generated sounds and a Files over it. The tests
// build Audio themselves, as some need other files or another driver. As a local of the test body
// it is destroyed before TearDown drops files_.
class AudioTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the real name over the X's in place, so it needs a string it may change,
        // and root_ can be set only afterwards. If it fails, the ASSERT leaves SetUp and the test
        // body is not run.
        std::string pattern = (fs::temp_directory_path() / "bm_audio_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "writable");
        fs::create_directories(root_ / "sfx");
        for (const char* name : {"sfx/a.wav", "sfx/b.wav", "sfx/first.wav", "sfx/last.wav"})
            writeWav(root_ / name, 0.3);
        writeWav(root_ / "sfx/long.wav", 5.0);  // outlasts any test that plays it once
        // Present on disk but with no usable header, so it reaches the decoder and fails there,
        // unlike a name that does not exist. The temporary stream closes at the end of the
        // statement, so the bytes are written before a test reads them.
        std::ofstream(root_ / "sfx/broken.wav", std::ios::binary) << "RIFF but nothing after";
        files_ = std::make_unique<Files>(root_.string(), (root_ / "writable").string());
    }
    void TearDown() override {
        files_.reset();
        fs::remove_all(root_);
    }

    fs::path root_;
    std::unique_ptr<Files> files_;
};

}  // namespace

TEST_F(AudioTest, EffectsGetIdsAndStopOneOrAll) {
    Audio audio(*files_);
    ASSERT_TRUE(audio.available());
    // The effects loop, so none of these 0.3 s sounds can run out and change the list while the
    // test is looking at it.
    const int a = audio.playEffect("sfx/a.wav", true);
    const int b = audio.playEffect("sfx/b.wav", true);
    const int a2 = audio.playEffect("sfx/a.wav", true);  // overlaps the first on its own channel
    EXPECT_GT(a, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a2, a);
    EXPECT_NE(a2, b);
    // The list is in the order of starting and names a file once for each time it is playing.
    EXPECT_EQ(audio.playingEffects(), (Names{"sfx/a.wav", "sfx/b.wav", "sfx/a.wav"}));

    // Stopping goes by id and not by name: the other a.wav, started as a2, plays on.
    audio.stopEffect(a);
    EXPECT_EQ(audio.playingEffects(), (Names{"sfx/b.wav", "sfx/a.wav"}));
    audio.stopEffect(a);  // already stopped
    // 0 is what playEffect returns when nothing plays, so callers may pass it on without checking;
    // 9999 was never handed out.
    audio.stopEffect(0);
    audio.stopEffect(9999);
    EXPECT_EQ(audio.playingEffects(), (Names{"sfx/b.wav", "sfx/a.wav"}));

    audio.stopAllEffects();
    EXPECT_EQ(audio.playingEffects(), Names{});
    // a2 was the highest id so far. Were ids used again, an old one kept by a caller could stop a
    // newer sound.
    EXPECT_GT(audio.playEffect("sfx/a.wav"), a2);  // ids keep growing after a stop
}

TEST_F(AudioTest, WhenEveryChannelIsBusyTheOldestEffectGivesWay) {
    Audio audio(*files_);
    const int first = audio.playEffect("sfx/first.wav", true);
    std::vector<int> ids;
    // Starts kChannels - 1 more, which with the first one fills every channel.
    for (int i = 1; i < Audio::kChannels; ++i) ids.push_back(audio.playEffect("sfx/a.wav", true));
    ASSERT_EQ(audio.playingEffects().size(), size_t(Audio::kChannels));

    // With no channel free the new effect is not turned away: it gets a valid id and the
    // longest-playing one is dropped.
    const int last = audio.playEffect("sfx/last.wav", true);
    EXPECT_GT(last, 0);
    Names playing = audio.playingEffects();
    ASSERT_EQ(playing.size(), size_t(Audio::kChannels));
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "sfx/first.wav"), 0);
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "sfx/a.wav"), Audio::kChannels - 1);
    // The newcomer is listed last although it took over the oldest effect's channel, so the order
    // follows the start and not the channel number.
    EXPECT_EQ(playing.back(), "sfx/last.wav");

    // The stale id of the displaced effect must not stop the one now on its channel.
    audio.stopEffect(first);
    EXPECT_EQ(audio.playingEffects().size(), size_t(Audio::kChannels));
    audio.stopEffect(last);
    playing = audio.playingEffects();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "sfx/last.wav"), 0);
    EXPECT_EQ(playing.size(), size_t(Audio::kChannels - 1));
}

TEST_F(AudioTest, MusicVolumeIsClampedAndSurvivesANewTrack) {
    Audio audio(*files_);
    struct Case {
        float asked, kept;
        int mixer;
    };
    // Requests are clamped to 0..1 and NaN counts as 0. The mixer's value is the kept one times
    // MIX_MAX_VOLUME, which is 128, so 0.25 gives 32.
    for (const Case& c : std::vector<Case>{{-0.5f, 0, 0},
                                           {0, 0, 0},
                                           {0.25f, 0.25f, 32},
                                           {1, 1, MIX_MAX_VOLUME},
                                           {3, 1, MIX_MAX_VOLUME},
                                           {std::nanf(""), 0, 0}}) {
        audio.setMusicVolume(c.asked);
        EXPECT_EQ(audio.musicVolume(), c.kept) << c.asked;
        // A volume of -1 only asks SDL_mixer for the current value and changes nothing.
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixer) << c.asked;
    }

    // 0.5 is exact in binary, so the plain equality checks below hold, and 0.5 * 128 gives the 64
    // expected of the mixer.
    audio.setMusicVolume(0.5f);
    audio.playMusic("sfx/a.wav");
    EXPECT_TRUE(audio.musicPlaying());
    audio.playMusic("sfx/long.wav", false);
    EXPECT_TRUE(audio.musicPlaying());
    EXPECT_EQ(audio.musicVolume(), 0.5f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);

    audio.stopMusic();
    EXPECT_FALSE(audio.musicPlaying());
    EXPECT_EQ(audio.musicVolume(), 0.5f);
}

TEST_F(AudioTest, MissingOrBrokenSoundsPlayNothingAndWarnOncePerName) {
    Audio audio(*files_);
    // Something has to be playing first, or the silence after the failed playMusic would prove
    // nothing.
    audio.playMusic("sfx/a.wav");
    ASSERT_TRUE(audio.musicPlaying());

    testing::internal::CaptureStderr();
    EXPECT_EQ(audio.playEffect("sfx/nope.wav"), 0);
    // The warning is remembered by name alone, so asking again with another loop flag adds no
    // second line.
    EXPECT_EQ(audio.playEffect("sfx/nope.wav", true), 0);
    EXPECT_EQ(audio.playEffect("sfx/broken.wav"), 0);
    EXPECT_EQ(audio.playEffect("sfx/broken.wav"), 0);
    audio.playMusic("music/nope.mp3");
    audio.playMusic("music/nope.mp3");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(audio.musicPlaying());  // a missing track leaves silence, not the old one
    EXPECT_EQ(audio.playingEffects(), Names{});
    // The newline in the searched text pins the end of the message. The decoding message is
    // searched for without one, so more may follow the name there.
    EXPECT_NE(err.find("AUDIO: missing sound 'sfx/nope.wav'\n"), std::string::npos) << err;
    EXPECT_NE(err.find("AUDIO: cannot decode sound 'sfx/broken.wav'"), std::string::npos) << err;
    EXPECT_NE(err.find("AUDIO: missing sound 'music/nope.mp3'\n"), std::string::npos) << err;
    // Six failing calls over three names make three lines.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;

    // The game goes on: a good sound still plays afterwards.
    EXPECT_GT(audio.playEffect("sfx/a.wav"), 0);
}

TEST_F(AudioTest, ObserverHearsEveryCallInOrder) {
    Audio audio(*files_);
    std::vector<AudioEvent> seen;
    audio.setObserver([&](const AudioEvent& e) { seen.push_back(e); });

    testing::internal::CaptureStderr();  // the missing sound's warning
    audio.setMusicVolume(0.75f);
    audio.playMusic("sfx/a.wav");
    const int id = audio.playEffect("sfx/b.wav", true);
    // A sound that cannot be found is reported to the observer all the same, with found set to
    // false.
    audio.playEffect("sfx/nope.wav");
    audio.stopEffect(id);
    // The id is stale by now: the event still carries it, but with no file name and found set to
    // false.
    audio.stopEffect(id);
    audio.stopAllEffects();
    audio.stopMusic();
    testing::internal::GetCapturedStderr();

    using K = AudioEvent;
    // Fields not named here keep AudioEvent's defaults. The MusicPlay entry shows that playMusic
    // loops unless told otherwise and reports the volume in force.
    const std::vector<AudioEvent> want{
        {.kind = K::MusicVolume, .volume = 0.75f},
        {.kind = K::MusicPlay, .file = "sfx/a.wav", .loop = true, .volume = 0.75f},
        {.kind = K::EffectPlay, .file = "sfx/b.wav", .loop = true, .id = id},
        {.kind = K::EffectPlay, .file = "sfx/nope.wav", .found = false},
        {.kind = K::EffectStop, .file = "sfx/b.wav", .id = id},
        {.kind = K::EffectStop, .id = id, .found = false},
        {.kind = K::EffectsStop},
        {.kind = K::MusicStop},
    };
    // Has to be an ASSERT, because the loop below indexes seen by the length of want.
    ASSERT_EQ(seen.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(seen[i].kind, want[i].kind);
        EXPECT_EQ(seen[i].file, want[i].file);
        EXPECT_EQ(seen[i].loop, want[i].loop);
        EXPECT_EQ(seen[i].id, want[i].id);
        EXPECT_EQ(seen[i].volume, want[i].volume);
        EXPECT_EQ(seen[i].found, want[i].found);
    }
    EXPECT_GT(id, 0);
}

TEST_F(AudioTest, Mp3LoadsAndPlaysAsEffectAndMusic) {
    // Declared before audio, so that it outlives the Audio built on it.
    Files data(BM_TEST_DATA, (root_ / "writable").string());
    Audio audio(data);
    testing::internal::CaptureStderr();
    const int id = audio.playEffect("audio/tone.mp3", true);
    audio.playMusic("audio/tone.mp3");
    const std::string err = testing::internal::GetCapturedStderr();
    // A file that was missing or could not be decoded would have left a warning, so empty output
    // covers both the effect and the music.
    EXPECT_EQ(err, "");
    EXPECT_GT(id, 0);
    EXPECT_EQ(audio.playingEffects(), Names{"audio/tone.mp3"});
    EXPECT_TRUE(audio.musicPlaying());
}

TEST_F(AudioTest, PausedSoundsHoldTheirPlaceAndSoundsStartedMeanwhileWaitToo) {
    Files data(BM_TEST_DATA, (root_ / "writable").string());
    Audio audio(data);
    ASSERT_TRUE(audio.available());
    audio.playMusic("audio/tone.mp3");
    audio.playEffect("audio/tone.mp3", true);
    audio.setPaused(true);
    EXPECT_TRUE(audio.paused());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // With -1 SDL_mixer returns how many channels are paused, hence 1 here and 2 once another
    // effect has been started during the pause.
    EXPECT_EQ(Mix_Paused(-1), 1);
    audio.playEffect("audio/tone.mp3", true);
    audio.playMusic("audio/tone.mp3");  // a new track replaces the paused one, paused as well
    EXPECT_EQ(Mix_Paused(-1), 2);
    EXPECT_EQ(Mix_PausedMusic(), 1);
    EXPECT_EQ(audio.playingEffects().size(), 2u);  // paused, not stopped
    EXPECT_TRUE(audio.musicPlaying());

    audio.setPaused(false);
    EXPECT_FALSE(audio.paused());
    EXPECT_EQ(Mix_PausedMusic(), 0);
    // Resuming releases the effect started during the pause along with the earlier one.
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_EQ(audio.playingEffects().size(), 2u);
}

TEST_F(AudioTest, WithoutADeviceEveryCallIsAReportedNoOp) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer from getenv. Afterwards before serves only
    // to tell whether the variable was set.
    const std::string saved = before ? before : "";
    // SDL knows no driver of this name, so opening the device fails.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    testing::internal::CaptureStderr();
    {
        // The inner block ends the Audio before the environment is put back.
        Audio audio(*files_);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(audio.available());
        // rfind from position 0 tests for a prefix. The failed device is reported once, by the
        // constructor.
        EXPECT_EQ(err.rfind("AUDIO: ", 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

        std::vector<AudioEvent> seen;
        audio.setObserver([&](const AudioEvent& e) { seen.push_back(e); });
        testing::internal::CaptureStderr();
        // Both calls return 0 without a device; only the found flag of their events tells the
        // existing file from the missing one.
        EXPECT_EQ(audio.playEffect("sfx/a.wav"), 0);
        EXPECT_EQ(audio.playEffect("sfx/nope.wav"), 0);
        audio.playMusic("sfx/a.wav");
        audio.setMusicVolume(2);
        audio.stopEffect(1);
        audio.stopAllEffects();
        audio.stopMusic();
        // The whole text is compared, so the calls on existing sounds must not complain again
        // about the device.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "AUDIO: missing sound 'sfx/nope.wav'\n");

        EXPECT_FALSE(audio.musicPlaying());
        // The request of 2 is clamped to 1 and kept even with no mixer to pass it to.
        EXPECT_EQ(audio.musicVolume(), 1.0f);
        EXPECT_EQ(audio.playingEffects(), Names{});
        std::vector<AudioEvent::Kind> kinds;
        for (const auto& e : seen) kinds.push_back(e.kind);
        EXPECT_EQ(kinds, (std::vector<AudioEvent::Kind>{
                             AudioEvent::EffectPlay, AudioEvent::EffectPlay, AudioEvent::MusicPlay,
                             AudioEvent::MusicVolume, AudioEvent::EffectStop,
                             AudioEvent::EffectsStop, AudioEvent::MusicStop}));
        ASSERT_EQ(seen.size(), 7u);
        EXPECT_TRUE(seen[0].found);
        EXPECT_FALSE(seen[1].found);
        EXPECT_TRUE(seen[2].found);
    }
    // A variable that was unset is removed again, since an empty value is not the same as none.
    if (before) {
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
}
