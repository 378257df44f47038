// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The persistent store: typed values, persistence across processes, one write per frame,
// atomic replace under a writer killed at every step, recovery from a corrupt or oversized file,
// write failures logged once per cause, and the observer.
#include <gtest/gtest.h>
#include <jansson.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "headless_engine.h"
#include "scene.h"
#include "store.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

class StoreTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
};

std::string readText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

int countLines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The string a killed writer stores next to counter i: 1 to 64 KB, so writes take a while.
std::string textFor(int i) {
    if (i == 0) return {};
    return std::string(1000 + (i % 64) * 1000, static_cast<char>('a' + i % 26));
}

}  // namespace

TEST_F(StoreTest, EmptyStoreGivesDefaultsAndWritesNothing) {
    Store store(path("settings.json"));
    EXPECT_FALSE(store.has("k"));
    EXPECT_FALSE(store.getBool("k"));
    EXPECT_EQ(store.getInt("k"), 0);
    EXPECT_EQ(store.getFloat("k"), 0.0f);
    EXPECT_EQ(store.getString("k"), "");
    EXPECT_TRUE(store.getBool("k", true));
    EXPECT_EQ(store.getInt("k", 7), 7);
    EXPECT_EQ(store.getFloat("k", 1.5f), 1.5f);
    EXPECT_EQ(store.getString("k", "x"), "x");
    store.flush();
    EXPECT_FALSE(store.pending());
    EXPECT_EQ(store.writes(), 0u);
    EXPECT_FALSE(fs::exists(path("settings.json")));
}

TEST_F(StoreTest, GetOfAnotherTypeGivesDefaultLiveAndAfterReload) {
    Store live(path("settings.json"));
    live.setBool("b", false);
    live.setBool("b", true);  // a later set replaces
    live.setInt("i", 7);
    live.setFloat("f", 2.0f);  // a whole float must stay a float in the file
    live.setString("s", "hi");
    live.setString("x", "was text");
    live.setInt("x", 3);  // a set may change the type
    live.flush();
    Store reloaded(path("settings.json"));

    for (const Store* store : {&live, &reloaded}) {
        for (std::string key : {"b", "i", "f", "s"}) {
            SCOPED_TRACE(key + (store == &live ? " live" : " reloaded"));
            EXPECT_TRUE(store->has(key));
            EXPECT_EQ(store->getBool(key, false), key == "b");
            EXPECT_EQ(store->getInt(key, -1), key == "i" ? 7 : -1);
            EXPECT_EQ(store->getFloat(key, -1.0f), key == "f" ? 2.0f : -1.0f);
            EXPECT_EQ(store->getString(key, "def"), key == "s" ? "hi" : "def");
        }
        EXPECT_EQ(store->getInt("x"), 3);
        EXPECT_EQ(store->getString("x", "def"), "def");
    }
}

TEST_F(StoreTest, ValuesWrittenByAnotherProcessAreReadBack) {
    const std::string file = path("deep/er/settings.json");  // folders made on the first set
    const std::string text = "Zoë \"quoted\"\nnext line";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            Store store(file);
            store.setBool("music", true);
            store.setInt("level", -4);
            store.setFloat("volume", 0.1f);
            store.setString("name", text);
        }  // what is pending is written when the store goes
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    Store store(file);
    EXPECT_TRUE(store.getBool("music"));
    EXPECT_EQ(store.getInt("level"), -4);
    EXPECT_EQ(store.getFloat("volume"), 0.1f);  // exact: no float is lost on the way
    EXPECT_EQ(store.getString("name"), text);
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(StoreTest, WriterKilledAtAnyMomentLeavesACompleteState) {
    // A child counts up, storing n and a text that depends on n in one frame; the parent kills
    // it a little later each round. The file must always parse and hold n with the text of n,
    // and never fall behind a state the child had already completed.
    const std::string file = path("progress.json");
    int lastN = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            Store store(file);
            const int start = store.getInt("n") + 1;
            for (int i = start; i < start + 100000; ++i) {
                store.setInt("n", i);
                store.setString("text", textFor(i));
                store.flush();
                if (i == start && write(ready[1], "x", 1) != 1) _exit(1);
            }
            _exit(0);
        }
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);  // the first pair is complete
        close(ready[0]);
        usleep(static_cast<useconds_t>(round * 250));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);

        json_error_t error;
        json_t* root = json_load_file(file.c_str(), 0, &error);
        ASSERT_NE(root, nullptr) << error.text;
        EXPECT_TRUE(json_is_object(root));
        json_decref(root);

        testing::internal::CaptureStderr();
        Store check(file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        const int n = check.getInt("n", -1);
        EXPECT_GT(n, lastN);
        const std::string text = check.getString("text");
        EXPECT_EQ(text, textFor(n)) << "n " << n;  // the frame's two sets go together
        lastN = n;
    }
}

TEST_F(StoreTest, CorruptFileIsMovedAsideWithOneWarning) {
    const std::string file = path("settings.json");
    const std::vector<std::string> broken = {"garbage", "",         "{\"a\": 1",          "[1, 2]",
                                             "42",      "\"text\"", "{\"a\": 1} trailing"};
    for (size_t k = 0; k < broken.size(); ++k) {
        SCOPED_TRACE("content '" + broken[k] + "'");
        writeText(file, broken[k]);
        testing::internal::CaptureStderr();
        Store store(file);
        const std::string log = testing::internal::GetCapturedStderr();

        const std::string aside = file + ".corrupt-" + std::to_string(k + 1);  // earlier kept
        EXPECT_FALSE(store.has("a"));
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(readText(aside), broken[k]);
        EXPECT_EQ(countLines(log), 1) << log;
        EXPECT_NE(log.find("STORE: " + file + " "), std::string::npos) << log;
        EXPECT_NE(log.find(aside), std::string::npos) << log;
    }
    for (size_t k = 0; k < broken.size(); ++k) {
        EXPECT_EQ(readText(file + ".corrupt-" + std::to_string(k + 1)), broken[k]);
    }

    Store recovered(file);
    recovered.setInt("a", 2);
    recovered.flush();
    EXPECT_EQ(Store(file).getInt("a"), 2);
}

TEST_F(StoreTest, UnsupportedValuesAreIgnoredAndTheRestKept) {
    const std::string file = path("settings.json");
    writeText(file, R"({"flag": true, "n": 3, "x": 0.5, "s": "hi", "nul": null, "arr": [1],
                        "obj": {"a": 1}, "big": 10000000000, "huge": 1e300})");
    testing::internal::CaptureStderr();
    Store store(file);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(store.getBool("flag"));
    EXPECT_EQ(store.getInt("n"), 3);
    EXPECT_EQ(store.getFloat("x"), 0.5f);
    EXPECT_EQ(store.getString("s"), "hi");
    for (const char* key : {"nul", "arr", "obj", "big", "huge"}) {
        EXPECT_FALSE(store.has(key)) << key;
        EXPECT_NE(log.find(key), std::string::npos) << log;
    }
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_EQ(log.rfind("STORE: ", 0), 0u) << log;
    EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
}

TEST_F(StoreTest, FailedWriteLogsOnceAndKeepsTheValuesInMemory) {
    // A data folder the game cannot write (here a file stands where the folder should be) gives
    // one line for the run, however often the game sets and the frames end.
    writeText(path("blocker"), "a file where a folder should be");
    const std::string file = path("blocker/settings.json");
    Store store(file);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 100; ++i) {
        store.setInt("n", i);
        store.flush();
    }
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(store.getInt("n"), 99);
    EXPECT_EQ(store.writes(), 0u);
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_EQ(log.rfind("STORE: ", 0), 0u) << log;
    EXPECT_NE(log.find(file), std::string::npos) << log;
    EXPECT_NE(log.find("Not a directory"), std::string::npos) << log;
}

TEST_F(StoreTest, ObserverHearsEachSetAsJsonAfterTheValueIsSet) {
    Store store(path("settings.json"));
    std::vector<std::pair<std::string, std::string>> heard;
    store.setObserver([&](const std::string& key, const std::string& json) {
        EXPECT_TRUE(store.has(key));
        heard.emplace_back(key, json);
    });
    store.setBool("b", true);
    store.setInt("i", -3);
    store.setFloat("f", 0.5f);
    store.setString("s", "a\"b");
    store.setObserver({});
    store.setInt("unheard", 1);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"b", "true"}, {"i", "-3"}, {"f", "0.5"}, {"s", "\"a\\\"b\""}};
    EXPECT_EQ(heard, expected);
}

TEST_F(StoreTest, SetsAreWrittenOnceAtTheFlushAndOnlyWhenSomethingChanged) {
    const std::string file = path("settings.json");
    Store store(file);
    for (int i = 0; i < 10; ++i) store.setInt("k" + std::to_string(i), i);
    EXPECT_TRUE(store.pending());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(store.getInt("k9"), 9);  // seen at once all the same

    store.flush();
    EXPECT_FALSE(store.pending());
    EXPECT_EQ(store.writes(), 1u);
    store.flush();  // nothing new: no write
    EXPECT_EQ(store.writes(), 1u);
    Store reloaded(file);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(reloaded.getInt("k" + std::to_string(i), -1), i);

    store.setInt("k0", 5);
    store.setInt("k0", 6);
    store.flush();
    EXPECT_EQ(store.writes(), 2u);
    EXPECT_EQ(Store(file).getInt("k0"), 6);

    // A value set again as it is changes nothing in the file; another type is a change.
    store.setInt("k0", 6);
    store.setInt("k1", 1);
    store.flush();
    EXPECT_FALSE(store.pending());
    EXPECT_EQ(store.writes(), 2u);
    store.setFloat("k1", 1.0f);
    store.flush();
    EXPECT_EQ(store.writes(), 3u);
    EXPECT_EQ(Store(file).getFloat("k1"), 1.0f);
}

namespace {

// The state a killed writer had and the one it was writing: different in every key, with a
// text long enough to take several write steps.
void setOld(Store& store) {
    store.setInt("n", 1);
    store.setString("feed", std::string(60000, 'o'));
    store.setBool("flag", false);
}
void setNew(Store& store) {
    store.setInt("n", 2);
    store.setString("feed", std::string(90000, 'n'));
    store.setBool("flag", true);
    store.setFloat("added", 0.5f);
}
// 1: the old state, 2: the new one, 0: anything else (a mix, missing keys, a bad file).
int stateOf(const Store& store) {
    if (store.getInt("n") == 1 && store.getString("feed") == std::string(60000, 'o') &&
        !store.getBool("flag", true) && !store.has("added"))
        return 1;
    if (store.getInt("n") == 2 && store.getString("feed") == std::string(90000, 'n') &&
        store.getBool("flag") && store.getFloat("added") == 0.5f)
        return 2;
    return 0;
}

}  // namespace

TEST_F(StoreTest, WriteKilledAtEveryStepLeavesTheOldOrTheNewFileWhole) {
    const std::string file = path("settings.json");
    int steps = 0;
    {
        // A dry run counts the steps of writing the new state.
        writeText(file, "{}");
        Store store(file);
        setNew(store);
        store.setWriteHook([&](int step) {
            steps = std::max(steps, step + 1);
            return 0;
        });
        store.flush();
    }
    ASSERT_GE(steps, 6);  // create, several chunks, close, rename

    // One child per step, killed just before it; and one killed after the whole write.
    for (int killAt = 0; killAt <= steps; ++killAt) {
        SCOPED_TRACE("killed before step " + std::to_string(killAt));
        fs::remove(file);
        {
            Store old(file);
            setOld(old);
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Store store(file);
            setNew(store);
            store.setWriteHook([killAt](int step) {
                if (step == killAt) raise(SIGKILL);
                return 0;
            });
            store.flush();
            raise(SIGKILL);  // after the write: no destructor either way
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        testing::internal::CaptureStderr();
        Store next(file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // read whole, nothing moved aside
        // The last step flushes the folder: the new file is in place before it.
        EXPECT_EQ(stateOf(next), killAt >= steps - 1 ? 2 : 1);
        EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
    }
}

TEST_F(StoreTest, FailedWriteStepKeepsTheOldFileAndTriesAgainAtTheNextChange) {
    const std::string file = path("settings.json");
    int steps = 0;
    {
        Store store(file);
        setOld(store);
        store.flush();
        setNew(store);
        store.setWriteHook([&](int step) {
            steps = std::max(steps, step + 1);
            return 0;
        });
        store.flush();
    }
    ASSERT_GE(steps, 6);

    // Up to the rename; the folder's flush, after it, is below.
    for (int failAt = 0; failAt < steps - 1; ++failAt) {
        SCOPED_TRACE("failed at step " + std::to_string(failAt));
        fs::remove(file);
        {
            Store old(file);
            setOld(old);
        }
        Store store(file);
        setNew(store);
        store.setWriteHook([failAt](int step) { return step == failAt ? ENOSPC : 0; });
        testing::internal::CaptureStderr();
        store.flush();
        store.flush();  // not tried again until something is set
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(log), 1) << log;
        EXPECT_NE(log.find("STORE: cannot save " + file), std::string::npos) << log;
        EXPECT_NE(log.find(std::strerror(ENOSPC)), std::string::npos) << log;
        EXPECT_EQ(stateOf(store), 2);  // in memory
        EXPECT_EQ(stateOf(Store(file)), 1);
        EXPECT_FALSE(fs::exists(file + ".tmp"));

        store.setWriteHook({});
        store.setInt("n", 2);  // unchanged: no new try
        store.flush();
        EXPECT_EQ(stateOf(Store(file)), 1);
        store.setInt("tries", 1);
        store.flush();
        EXPECT_EQ(stateOf(Store(file)), 2);
    }
}

TEST_F(StoreTest, TheFileReachesTheDiskBeforeTheRenameAndTheFolderAfterIt) {
    const std::string file = path("settings.json");
    int steps = 0;
    {
        Store store(file);
        setNew(store);
        store.setWriteHook([&](int step) {
            steps = std::max(steps, step + 1);
            return 0;
        });
        store.flush();
    }
    // create, the chunks, flush the file, close, rename, flush the folder.
    std::vector<std::string> names = {"create"};
    for (int i = 0; i < steps - 5; ++i) names.push_back("write");
    for (const char* name : {"sync", "close", "rename", "folder"}) names.push_back(name);
    ASSERT_EQ(static_cast<int>(names.size()), steps);

    for (int failAt = 0; failAt < steps; ++failAt) {
        const std::string& name = names[static_cast<size_t>(failAt)];
        SCOPED_TRACE("failed at step " + std::to_string(failAt) + " (" + name + ")");
        fs::remove(file);
        {
            Store old(file);
            setOld(old);
        }
        Store store(file);
        setNew(store);
        store.setWriteHook([failAt](int step) { return step == failAt ? EIO : 0; });
        testing::internal::CaptureStderr();
        store.flush();
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(countLines(log), 1) << log;
        if (name == "folder") {
            // The new file is in place; only its name may be lost to a power cut.
            EXPECT_NE(log.find("STORE: saved " + file + " but cannot flush its folder"),
                      std::string::npos)
                << log;
            EXPECT_EQ(stateOf(Store(file)), 2);
            EXPECT_EQ(store.writes(), 1u);
        } else {
            EXPECT_NE(log.find("(" + name + " " + file + ".tmp: " + std::strerror(EIO)),
                      std::string::npos)
                << log;
            EXPECT_EQ(stateOf(Store(file)), 1);
            EXPECT_EQ(store.writes(), 0u);
        }
    }
}

TEST_F(StoreTest, FileOverTheBoundIsRefusedAndKeptBesideAsBad) {
    // A valid object of exactly `size` bytes: {"a": "xxx..."} and a newline.
    auto objectOf = [](size_t size) {
        return "{\"a\": \"" + std::string(size - 10, 'x') + "\"}\n";
    };
    ASSERT_EQ(objectOf(100).size(), 100u);
    const std::string file = path("settings.json");
    for (const uintmax_t size :
         {Store::kMaxFileBytes, Store::kMaxFileBytes + 1, uintmax_t{3} * Store::kMaxFileBytes}) {
        SCOPED_TRACE("size " + std::to_string(size));
        const bool refused = size > Store::kMaxFileBytes;
        writeText(file, objectOf(size));
        testing::internal::CaptureStderr();
        Store store(file);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(store.has("a"), !refused);
        EXPECT_EQ(fs::exists(file), !refused);
        if (refused) {
            EXPECT_EQ(countLines(log), 1) << log.substr(0, 300);
            EXPECT_EQ(log.rfind("STORE: " + file + " is larger than 4 MiB", 0), 0u) << log;
            EXPECT_NE(log.find(file + ".bad"), std::string::npos) << log;
            EXPECT_EQ(fs::file_size(file + ".bad"), size);  // an older .bad is replaced
            store.setBool("soundState", true);              // the launch's defaults
            store.flush();
            EXPECT_TRUE(Store(file).getBool("soundState"));
        } else {
            EXPECT_EQ(log, "");
        }
    }
}

TEST_F(StoreTest, StoreTooLargeForTheBoundIsNotWrittenAndKeepsTheOldFile) {
    // Written, it would be refused whole at the next start: the old file is worth more.
    const std::string file = path("settings.json");
    Store store(file);
    store.setInt("level", 3);
    store.flush();
    store.setString("feed", std::string(Store::kMaxFileBytes, 'x'));
    testing::internal::CaptureStderr();
    store.flush();
    store.setInt("level", 4);
    store.flush();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(countLines(log), 1) << log;
    EXPECT_EQ(log.rfind("STORE: cannot save " + file, 0), 0u) << log;
    EXPECT_EQ(store.getInt("level"), 4);
    EXPECT_EQ(Store(file).getInt("level"), 3);
    EXPECT_EQ(store.writes(), 1u);
}

TEST_F(StoreTest, TextThatIsNotUtf8IsLoggedOncePerKeyAndTheRestIsSaved) {
    const std::string file = path("settings.json");
    Store store(file);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 58; ++i) {  // a feed that comes back again and again
        store.setString("rulesMetaResponce", "caf\xe9");
        store.setInt("n", i);
        store.flush();
    }
    store.setString("adImagePath", "\xff\xfe");
    store.flush();
    store.setString("adImagePath", "\xff");
    store.flush();
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(countLines(log), 2) << log;
    EXPECT_NE(log.find("'rulesMetaResponce' is not valid UTF-8"), std::string::npos) << log;
    EXPECT_NE(log.find("'adImagePath' is not valid UTF-8"), std::string::npos) << log;
    EXPECT_EQ(store.getString("rulesMetaResponce"), "caf\xe9");  // kept in memory
    Store reloaded(file);
    EXPECT_EQ(reloaded.getInt("n"), 57);
    EXPECT_FALSE(reloaded.has("rulesMetaResponce"));
    EXPECT_FALSE(reloaded.has("adImagePath"));
}

TEST(StoreInTheEngine, AFramesSetsAreWrittenOnceAtItsEnd) {
    enginetest::TempDir dir;
    auto engine = enginetest::makeHeadlessEngine(dir.path);
    engine->runWithScene(Scene::create());
    Store& store = engine->store();
    const std::string file = store.filePath();
    int frame = 0;
    engine->onFrame = [&] {
        ++frame;
        if (frame > 3) return;
        for (int i = 0; i < 20; ++i) store.setInt("k", frame * 100 + i);
    };
    for (int f = 1; f <= 6; ++f) {
        SCOPED_TRACE("frame " + std::to_string(f));
        engine->stepFrame();
        EXPECT_FALSE(store.pending());
        EXPECT_EQ(store.writes(), static_cast<uint64_t>(std::min(f, 3)));
        EXPECT_EQ(Store(file).getInt("k"), std::min(f, 3) * 100 + 19);
    }

    // A set between frames (from the host) is on disk once the app is in the background.
    store.setBool("b", true);
    engine->enterBackground();
    EXPECT_TRUE(Store(file).getBool("b"));
    EXPECT_EQ(store.writes(), 4u);
}

TEST_F(StoreTest, WrittenHookHearsEachCompleteWriteAndNoFailedOne) {
    // The browser copies the file to lasting storage from this hook: a copy for every file
    // written in full, none for a write that failed or for a flush with nothing to write.
    const std::string file = path("settings.json");
    Store store(file);
    std::vector<std::string> seen;  // the file as it was when the hook ran
    store.setWrittenHook([&] {
        std::ifstream in(file);
        seen.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    });
    store.setInt("n", 1);
    store.flush();
    store.flush();  // nothing pending
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].find("\"n\": 1"), std::string::npos) << seen[0];

    store.setWriteHook([](int step) { return step == 0 ? ENOSPC : 0; });
    store.setInt("n", 2);
    testing::internal::CaptureStderr();
    store.flush();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(seen.size(), 1u);

    store.setWriteHook({});
    store.setInt("m", 3);
    store.flush();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[1].find("\"n\": 2"), std::string::npos) << seen[1];
    EXPECT_EQ(store.writes(), 2u);
}
