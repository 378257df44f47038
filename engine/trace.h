// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The run's machine-readable trace: one JSON object per line, stamped with the simulated time,
// and, when a test asks, the same records kept in memory. Depends on jansson and log.h. It does
// not interpret events (docs/trace.md lists them) and is not thread-safe: write on the main thread.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

// One key and value of a trace line: {"name", "MainMenu"}, {"loop", true}, {"volume", 0.5}.
struct TraceField {
    using Value = std::variant<std::string, bool, long long, double>;

    TraceField(std::string k, const char* v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string_view v) : key(std::move(k)), value(std::string(v)) {}
    TraceField(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
    TraceField(std::string k, bool v) : key(std::move(k)), value(v) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) TraceField(std::string k, T v)
        : key(std::move(k)), value(static_cast<long long>(v)) {}
    TraceField(std::string k, double v) : key(std::move(k)), value(v) {}

    std::string key;
    Value value;
};

// One written line: string fields raw, numbers and booleans as their JSON text ("3", "true").
struct TraceRecord {
    double time = 0;  // simulated seconds, rounded to 1 ms as in the file
    std::string event;
    std::map<std::string, std::string> fields;
};

class Trace {
public:
    Trace();
    ~Trace();
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Starts writing to path (truncated); false and a log line if it cannot be opened.
    bool open(const std::string& path);
    // Keeps every later record in memory for records() and find() (tests); off by default, so
    // that a long run's memory stays flat.
    void keepRecords(bool keep) { keep_ = keep; }
    bool keepsRecords() const { return keep_; }
    // Sets the time source (simulated seconds); without one every record is at time 0.
    void setClock(std::function<double()> now);
    // Whether debug() also writes its text to standard error (--verbose); off by default.
    void setVerbose(bool verbose) { verbose_ = verbose; }
    // A developer's note: a "debug" record with the text, and a log line only when verbose.
    void debug(std::string_view text);
    // Records one event and writes it as one flushed line; "t" and "event" are not field keys.
    void write(std::string_view event, std::initializer_list<TraceField> fields);

    // Records written since the start, kept or not, and the time of the last one (0 before any).
    uint64_t count() const { return count_; }
    double lastTime() const { return lastTime_; }

    // Every kept record since the start or the last clear(), oldest first.
    const std::vector<TraceRecord>& records() const { return records_; }
    // The records of one event, oldest first; transient: do not keep past the next write/clear.
    std::vector<const TraceRecord*> find(std::string_view event) const;
    // Forgets the in-memory records; the file keeps its lines.
    void clear() { records_.clear(); }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const;
    };

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::function<double()> clock_;
    std::vector<TraceRecord> records_;
    bool keep_ = false;
    bool verbose_ = false;
    uint64_t count_ = 0;
    double lastTime_ = 0;
};

}  // namespace eng
