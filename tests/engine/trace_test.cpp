// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The trace: one JSON object per line with the simulated time, the in-memory records kept only
// when asked for, and lines that survive a crash.
#include <gtest/gtest.h>
#include <jansson.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "trace.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Each test gets a fresh directory of its own. path_ names a file that does not exist until
// Trace::open creates it, so a test that never opens a trace sees no lines at all.
class TraceTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = testing::TempDir() + "trace-XXXXXX";
        // mkdtemp overwrites the six trailing X characters in place, so it needs the string's
        // writable buffer. dir_ is taken from pattern after this call, once it holds the real
        // name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/run.jsonl";
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Reads the file afresh on each call, so a test may call it while the trace is still open. A
    // missing file gives an empty vector, because getline fails at once on a stream that did not
    // open.
    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    std::string dir_;
    std::string path_;
};

// json_loads hands back a reference the caller owns, and this releases it. The values got through
// json_object_get are borrowed from their object and must not be wrapped in a JsonPtr.
struct JsonDeleter {
    void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

}  // namespace

TEST_F(TraceTest, EachWriteIsOneJsonLineStampedWithTheClock) {
    Trace trace;
    ASSERT_TRUE(trace.open(path_));
    double now = 1.2344;
    // The clock captures now by reference, so assigning to now moves the simulated time for the
    // writes that follow.
    trace.setClock([&] { return now; });
    // The name holds quotes and a real newline. Written unescaped, the newline would break this
    // event over two lines and the count of four below would fail.
    trace.write("scene", {{"name", "Main\"Menu\"\nTwo"}});
    now = 2.0006;
    trace.write("effect", {{"file", std::string("click.wav")}, {"loop", true}, {"id", 3}});
    now = 2.5;
    trace.write("music-volume", {{"volume", 0.5}});
    trace.write("effects-stop", {});

    // The trace has not been closed yet, so each write must already have reached the file by
    // itself.
    const std::vector<std::string> text = lines();
    ASSERT_EQ(text.size(), 4u);
    std::vector<JsonPtr> parsed;
    for (const std::string& line : text) {
        json_error_t error;
        parsed.emplace_back(json_loads(line.c_str(), 0, &error));
        ASSERT_TRUE(parsed.back() && json_is_object(parsed.back().get())) << line;
        // rfind with position 0 can match at the very start or nowhere, which makes it a prefix
        // test.
        EXPECT_EQ(line.rfind("{\"t\": ", 0), 0u) << line;  // time first, for reading by eye
    }
    // Times are rounded to three decimals: 1.2344 becomes 1.234 and 2.0006 becomes 2.001. The last
    // two events share 2.5 because the clock did not move between them.
    const double times[] = {1.234, 2.001, 2.5, 2.5};
    const char* events[] = {"scene", "effect", "music-volume", "effects-stop"};
    // Each size counts "t" and "event" besides the event's own fields: effect has 2 + 3 = 5, while
    // effects-stop has none of its own and stays at 2.
    const size_t sizes[] = {3, 5, 3, 2};
    for (size_t i = 0; i < parsed.size(); ++i) {
        json_t* line = parsed[i].get();
        EXPECT_TRUE(json_is_real(json_object_get(line, "t")));
        EXPECT_DOUBLE_EQ(json_real_value(json_object_get(line, "t")), times[i]);
        EXPECT_STREQ(json_string_value(json_object_get(line, "event")), events[i]);
        EXPECT_EQ(json_object_size(line), sizes[i]);
    }
    // Parsing undoes the escaping, so the original quotes and newline must come back.
    EXPECT_STREQ(json_string_value(json_object_get(parsed[0].get(), "name")), "Main\"Menu\"\nTwo");
    EXPECT_STREQ(json_string_value(json_object_get(parsed[1].get(), "file")), "click.wav");
    // Values keep their JSON types: true is a boolean and 3 an integer, neither of them a quoted
    // string.
    EXPECT_TRUE(json_is_true(json_object_get(parsed[1].get(), "loop")));
    EXPECT_TRUE(json_is_integer(json_object_get(parsed[1].get(), "id")));
    EXPECT_EQ(json_integer_value(json_object_get(parsed[1].get(), "id")), 3);
    EXPECT_DOUBLE_EQ(json_real_value(json_object_get(parsed[2].get(), "volume")), 0.5);
}

TEST_F(TraceTest, RecordsKeepStringsRawAndOtherValuesAsJsonText) {
    Trace trace;  // no file: the records are still kept when asked for
    trace.keepRecords(true);
    double now = 0;
    trace.write("music-stop", {});  // no clock yet: time 0
    trace.setClock([&] { return now; });
    now = 0.5;
    // This name has quotes in it to show that a record holds the string as given, without the
    // backslashes a line in the file would need.
    trace.write("effect", {{"file", "a \"b\".wav"}, {"loop", false}, {"id", 7}});
    now = 1.25;
    trace.write("music-volume", {{"volume", 0.25}});
    trace.write("effect", {{"file", "c.wav"}, {"loop", true}, {"id", size_t{8}}});

    ASSERT_EQ(trace.records().size(), 4u);
    EXPECT_EQ(trace.records()[0].time, 0.0);
    EXPECT_EQ(trace.records()[0].event, "music-stop");
    EXPECT_TRUE(trace.records()[0].fields.empty());
    EXPECT_EQ(trace.records()[2].time, 1.25);
    EXPECT_EQ(trace.records()[2].fields.at("volume"), "0.25");

    // find gives pointers to the matching records, in the order they were written. They are not
    // used again after clear() below.
    std::vector<const TraceRecord*> effects = trace.find("effect");
    ASSERT_EQ(effects.size(), 2u);
    EXPECT_EQ(effects[0]->time, 0.5);
    // Comparing the whole map also catches an unexpected extra key. The time and the event name
    // are members of the record and do not appear among its fields.
    EXPECT_EQ(effects[0]->fields, (std::map<std::string, std::string>{
                                      {"file", "a \"b\".wav"}, {"loop", "false"}, {"id", "7"}}));
    EXPECT_EQ(effects[1]->fields.at("loop"), "true");
    EXPECT_EQ(effects[1]->fields.at("id"), "8");
    EXPECT_TRUE(trace.find("scene").empty());

    trace.clear();
    EXPECT_TRUE(trace.records().empty());
    EXPECT_TRUE(trace.find("effect").empty());
}

TEST_F(TraceTest, LinesWrittenBeforeACrashAreInTheFile) {
    // The crash has to happen in a process of its own, or SIGKILL would end the test run. The
    // child inherits path_, so both sides mean the same file.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Trace trace;
        // _exit leaves the child without running the test program's exit handlers a second time.
        // The parent then sees a normal exit instead of a signal, and WIFSIGNALED fails.
        if (!trace.open(path_)) _exit(1);
        trace.write("scene", {{"name", "Bus"}});
        trace.write("host", {{"message", "{\"a\":1}"}});
        // SIGKILL cannot be caught, so text still in a buffer of the process is lost with it. Both
        // lines survive only if each write had already handed its line to the system.
        kill(getpid(), SIGKILL);  // no destructor, no exit handlers
    }
    int status = 0;
    // Waiting first makes sure the child is dead before the file is read; otherwise the lines
    // might not be written yet.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> text = lines();
    ASSERT_EQ(text.size(), 2u);
    // The message is itself JSON, so its inner quotes must be escaped: {"a":1} stands in the line
    // as {\"a\":1} between the outer quotes.
    EXPECT_NE(text[1].find("\"message\": \"{\\\"a\\\":1}\""), std::string::npos) << text[1];
}

TEST_F(TraceTest, RecordsAreKeptOnlyWhenAskedButAlwaysCounted) {
    // A run without tests keeps nothing in memory, with or without a file; the count and the
    // last time move on all the same, so a watcher can see the trace advance.
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with a file" : "without a file");
        Trace trace;
        if (withFile) {
            ASSERT_TRUE(trace.open(path_));
        }
        double now = 0;
        trace.setClock([&] { return now; });
        EXPECT_FALSE(trace.keepsRecords());
        EXPECT_EQ(trace.count(), 0u);
        for (int i = 1; i <= 1000; ++i) {
            // Halves are exact in binary, so the last time is exactly 1000 * 0.5 = 500 and can be
            // compared without a tolerance.
            now = i * 0.5;
            trace.write("effect", {{"file", "click.wav"}, {"id", i}});
        }
        EXPECT_TRUE(trace.records().empty());
        EXPECT_TRUE(trace.find("effect").empty());
        EXPECT_EQ(trace.count(), 1000u);
        EXPECT_EQ(trace.lastTime(), 500.0);
        EXPECT_EQ(lines().size(), withFile ? 1000u : 0u);

        trace.keepRecords(true);  // from now on
        // Turning records on does not bring back the thousand earlier events: one record is kept
        // while the count goes on to 1001.
        trace.write("scene", {{"name", "Bus"}});
        ASSERT_EQ(trace.records().size(), 1u);
        EXPECT_EQ(trace.records()[0].fields.at("name"), "Bus");
        EXPECT_EQ(trace.count(), 1001u);
        fs::remove(path_);
    }
}

TEST_F(TraceTest, OpenFailureLogsAndKeepsRecording) {
    Trace trace;
    trace.keepRecords(true);
    // The parent folders do not exist, and open must report failure rather than create them.
    const std::string bad = dir_ + "/no/such/folder/run.jsonl";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(trace.open(bad));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("TRACE: ", 0), 0u) << log;
    EXPECT_NE(log.find(bad), std::string::npos) << log;
    // A failed open leaves the trace usable: the event still lands in the records, though there is
    // no file to take it.
    trace.write("log", {{"text", "still here"}});
    EXPECT_EQ(trace.records().size(), 1u);
}
