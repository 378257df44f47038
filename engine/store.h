// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The persistent key-value store (settings, progress): typed values kept in memory and written
// as one JSON object to a file, at most once a frame, by an atomic replace flushed to the disk.
// Depends on jansson, disk_sync.h and log.h. It is not thread-safe, keeps no history and does
// not share its file with another Store.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Store {
public:
    // Called after each set with the key and the new value as JSON text ("true", "3", "\"a\"").
    using Observer = std::function<void(const std::string& key, const std::string& jsonValue)>;
    // Called before each step of a file write (0 creates the temporary file, then one step per
    // chunk written, then flushing it to the disk, closing, the rename, and last flushing the
    // folder); a non-zero result fails the step with that errno value. For crash and failure
    // tests.
    using WriteHook = std::function<int(int step)>;

    // A settings file larger than this is refused at load (kept beside it as ".bad") and never
    // written: the game's own values stay far below it.
    static constexpr uintmax_t kMaxFileBytes = 4u << 20;

    // Loads filePath if it exists; a corrupt file is moved aside and the store starts empty.
    explicit Store(std::string filePath);
    // Writes what is still pending.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Typed reads: the default when the key is missing or holds another type.
    bool getBool(std::string_view key, bool def = false) const;
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string def = {}) const;
    // Whether the key holds a value of any type.
    bool has(std::string_view key) const;

    // Typed writes: seen by every later get and told to the observer at once; written to the
    // file by the next flush() (a value set again unchanged writes nothing).
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string value);

    // Writes every value to the file in one atomic replace if anything was set since the last
    // write (the engine calls it at the end of each frame); a failure is logged once per cause
    // and the values stay in memory until the next change tries again.
    void flush();
    // Whether changes are waiting for flush().
    bool pending() const { return pending_; }
    // Files written (atomic replaces done) since the store was made.
    uint64_t writes() const { return writes_; }

    // Replaces the observer (an empty function removes it).
    void setObserver(Observer observer);
    // Replaces the write hook (an empty function removes it).
    void setWriteHook(WriteHook hook);
    // Called after each file written in full (a browser copies the file to lasting storage).
    void setWrittenHook(std::function<void()> hook);
    // The file this store persists to.
    const std::string& filePath() const { return path_; }

private:
    using Value = std::variant<bool, int, float, std::string>;
    struct Entry {
        Value value;
        std::string valueJson;  // the value's JSON text; empty when it is not valid UTF-8
        std::string line;       // "\"key\": value" as written; empty when it cannot be written
    };

    template <typename T>
    T get(std::string_view key, T def) const;
    void set(std::string_view key, Value value);
    void put(std::string key, Value value);
    void load();
    void moveAside(const std::string& reason, const std::string& aside);
    void moveAsideNumbered(const std::string& reason);
    std::string fileText();
    // Runs one write step through the hook; false (with err set) when the step fails.
    bool step(int& number, int& err);
    // Logs the line unless a line of the same cause was logged before in this run.
    void logOnce(const std::string& cause, const std::string& line);

    std::string path_;
    std::map<std::string, Entry, std::less<>> values_;
    Observer observer_;
    WriteHook hook_;
    std::function<void()> written_;
    bool pending_ = false;
    uint64_t writes_ = 0;
    std::set<std::string, std::less<>> logged_;
};

}  // namespace eng
