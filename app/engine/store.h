// The persistent key-value store (settings, progress): typed values kept in memory and written
// as one JSON object to a file after every set. Depends on jansson and log.h. It is not
// thread-safe, keeps no history and does not share its file with another live Store.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class Store {
public:
    // Called after each set with the key and the new value as JSON text ("true", "3", "\"a\"").
    using Observer = std::function<void(const std::string& key, const std::string& jsonValue)>;

    // Loads filePath if it exists; a corrupt file is moved aside and the store starts empty.
    explicit Store(std::string filePath);
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Typed reads: the default when the key is missing or holds another type.
    bool getBool(std::string_view key, bool def = false) const;
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string def = {}) const;
    // Whether the key holds a value of any type.
    bool has(std::string_view key) const;

    // Typed writes: seen by every later get, then written to the file and told to the observer.
    void setBool(std::string_view key, bool value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string value);

    // Replaces the observer (an empty function removes it).
    void setObserver(Observer observer);
    // The file this store persists to.
    const std::string& filePath() const { return path_; }

private:
    using Value = std::variant<bool, int, float, std::string>;

    template <typename T>
    T get(std::string_view key, T def) const;
    void set(std::string_view key, Value value);
    void load();
    void moveAside(const std::string& reason);
    void save() const;

    std::string path_;
    std::map<std::string, Value, std::less<>> values_;
    Observer observer_;
};

}  // namespace eng
