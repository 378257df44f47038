// The persistent store: typed values, persistence across processes, atomic replace under a
// killed writer, recovery from a corrupt file, write failures and the observer.
#include <gtest/gtest.h>
#include <jansson.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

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
        Store store(file);
        store.setBool("music", true);
        store.setInt("level", -4);
        store.setFloat("volume", 0.1f);
        store.setString("name", text);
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
    // A child counts up, storing n then a text that depends on n; the parent kills it a little
    // later each round. The file must always parse and hold n with the text of n or of n - 1,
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
        EXPECT_TRUE(text == textFor(n) || text == textFor(n - 1)) << "n " << n;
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

TEST_F(StoreTest, FailedWriteLogsAndKeepsTheValueInMemory) {
    writeText(path("blocker"), "a file where a folder should be");
    const std::string file = path("blocker/settings.json");
    Store store(file);
    testing::internal::CaptureStderr();
    store.setInt("n", 5);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(store.getInt("n"), 5);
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
