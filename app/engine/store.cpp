/*
 * Keeps typed values in a map and mirrors them to one JSON file. The constructor fills the map
 * from the file, and reads are then answered from memory alone. Every typed setter ends in one
 * private set, which changes the map, rewrites the whole file and then tells the observer.
 * Failures to load or save are logged rather than returned, so the caller goes on with the values
 * in memory.
 */
#include "store.h"

#include <jansson.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

#include "json.h"
#include "log.h"

namespace eng {

namespace {

// Nine significant digits bring every float back exactly.
constexpr size_t kRealFormat = JSON_REAL_PRECISION(9);


// Closes the file on each way out of readAll. Saving closes its file by hand because it needs the
// result of fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A new JSON value for a store value (any alternative of the store's variant).
template <typename Variant>
json_t* toJson(const Variant& value) {
    // The caller owns the new reference. The result is null for a string that is not valid UTF-8,
    // which jansson refuses. A float 3 is written as 3.0, so it comes back as a float and not as
    // an int.
    return std::visit(
        [](const auto& v) -> json_t* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) return json_boolean(v);
            if constexpr (std::is_same_v<T, int>) return json_integer(v);
            if constexpr (std::is_same_v<T, float>) return json_real(static_cast<double>(v));
            if constexpr (std::is_same_v<T, std::string>) return json_stringn(v.data(), v.size());
        },
        value);
}

std::string dumpText(const json_t* json, size_t flags) {
    // jansson allocates the text, so it is freed below once copied. A null value gives no text and
    // ends as an empty string.
    char* text = json_dumps(json, flags | kRealFormat);
    if (!text) return {};
    std::string result(text);
    std::free(text);
    return result;
}

// Reads a whole file; nullopt and the errno value when it cannot be opened or read.
std::optional<std::string> readAll(const std::string& path, int& err) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        err = errno;
        return std::nullopt;
    }
    std::string data;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) data.append(buffer, got);
    // fread returns 0 both at the end and on an error; without this test a half-read file would
    // pass for a whole one.
    if (std::ferror(file.get())) {
        err = errno;
        return std::nullopt;
    }
    return data;
}

}  // namespace

Store::Store(std::string filePath) : path_(std::move(filePath)) {
    assert(!path_.empty());
    load();
}

template <typename T>
T Store::get(std::string_view key, T def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // Types are not converted: an int 1 read with getFloat or getBool gives the default.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : def;
}

bool Store::getBool(std::string_view key, bool def) const {
    return get(key, def);
}
int Store::getInt(std::string_view key, int def) const {
    return get(key, def);
}
float Store::getFloat(std::string_view key, float def) const {
    return get(key, def);
}
std::string Store::getString(std::string_view key, std::string def) const {
    return get(key, std::move(def));
}
bool Store::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void Store::setBool(std::string_view key, bool value) {
    set(key, value);
}
void Store::setInt(std::string_view key, int value) {
    set(key, value);
}
void Store::setFloat(std::string_view key, float value) {
    assert(std::isfinite(value) && "JSON has no NaN or infinity");
    set(key, value);
}
void Store::setString(std::string_view key, std::string value) {
    set(key, std::move(value));
}

// Values already in the store are not reported to a new observer; it hears only of later sets.
void Store::setObserver(Observer observer) {
    observer_ = std::move(observer);
}

void Store::set(std::string_view key, Value value) {
    auto it = values_.find(key);
    // The key is copied into a string only when it is new. The empty Value is a stand-by that the
    // next line overwrites.
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = std::move(value);
    save();
    if (observer_) {
        JsonPtr json(toJson(it->second));
        // JSON_ENCODE_ANY is needed because the value is a bare scalar, and jansson otherwise
        // writes only objects and arrays.
        observer_(it->first, dumpText(json.get(), JSON_ENCODE_ANY));
    }
}

void Store::load() {
    int err = 0;
    std::optional<std::string> data = readAll(path_, err);
    if (!data) {
        // Other errors, such as a refused permission, mean that a file may be there, so it is
        // moved out of the way before a later save could replace it.
        if (err == ENOENT || err == ENOTDIR) return;  // no file yet: nothing stored
        moveAside(std::string("cannot be read (") + std::strerror(err) + ")");
        return;
    }
    json_error_t error;
    // JSON_DECODE_ANY lets a file holding just 3 parse, so that it is reported as not being an
    // object rather than as a syntax error. An empty file fails here.
    JsonPtr root(json_loadb(data->data(), data->size(), JSON_DECODE_ANY, &error));
    if (!root) {
        moveAside("is not valid JSON (line " + std::to_string(error.line) + ": " + error.text +
                  ")");
        return;
    }
    if (!json_is_object(root.get())) {
        moveAside("is not a JSON object");
        return;
    }

    std::string ignored;
    const char* key;
    json_t* value;
    json_object_foreach(root.get(), key, value) {
        // The way a number is written decides its type: 3 loads as an int and 3.0 as a float.
        // 2147483648 is one above INT_MAX and is ignored, not turned into a float.
        if (json_is_boolean(value)) {
            values_.emplace(key, json_is_true(value));
        } else if (json_is_integer(value) && json_integer_value(value) >= INT_MIN &&
                   json_integer_value(value) <= INT_MAX) {
            values_.emplace(key, static_cast<int>(json_integer_value(value)));
        } else if (json_is_real(value) &&
                   std::fabs(json_real_value(value)) <= std::numeric_limits<float>::max()) {
            values_.emplace(key, static_cast<float>(json_real_value(value)));
        } else if (json_is_string(value)) {
            values_.emplace(key, std::string(json_string_value(value), json_string_length(value)));
        } else {
            // An ignored value never enters the map, so the next successful save leaves it out of
            // the file.
            ignored += ignored.empty() ? "" : ", ";
            ignored += key;
        }
    }
    if (!ignored.empty()) {
        logLine("STORE: " + path_ + ": ignored values of unsupported type or range: " + ignored);
    }
}

void Store::moveAside(const std::string& reason) {
    // Keep the broken file for a look later; never overwrite an earlier one.
    std::string aside;
    std::error_code ec;
    // With .corrupt-1 and .corrupt-2 present this settles on .corrupt-3. symlink_status looks at
    // the link itself, so a link to nowhere also counts as taken. A status that cannot be read
    // ends the loop.
    for (int n = 1;; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
    }
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        logLine("STORE: " + path_ + " " + reason + "; moved it to " + aside + ", starting empty");
    } else {
        logLine("STORE: " + path_ + " " + reason + "; could not move it to " + aside + " (" +
                std::strerror(errno) + "), starting empty");
    }
}

// Writes the whole store to a temporary file beside the real one, then renames it over the
// real name: a process killed at any moment leaves either the old or the new file. No fsync,
// on purpose: this guards against crashes of the game, not against power loss.
void Store::save() const {
    JsonPtr root(json_object());
    for (const auto& [key, value] : values_) {
        json_t* json = toJson(value);
        // The object takes over the new value even when adding it fails, so there is nothing to
        // release here. Only the key at fault is left out; the rest is still written.
        if (!json || json_object_setn_new(root.get(), key.data(), key.size(), json) != 0) {
            logLine("STORE: " + path_ + ": '" + key + "' is not valid UTF-8 text; not saved");
        }
    }
    std::string text = dumpText(root.get(), JSON_INDENT(2));
    text += '\n';

    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);  // fopen reports it

    // The temporary name is in the same folder, hence normally on the same file system, which
    // rename needs to replace the file in one step.
    const std::string temp = path_ + ".tmp";
    const char* failed = nullptr;
    int err = 0;
    if (std::FILE* file = std::fopen(temp.c_str(), "wb")) {
        bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        if (!written) err = errno;
        // fclose writes out what is still buffered, so a full disk may show only here. It runs
        // even after a failed write, and the second condition keeps the first error in that case.
        if (std::fclose(file) != 0 && written) {
            written = false;
            err = errno;
        }
        if (!written) {
            failed = "write";
        } else if (std::rename(temp.c_str(), path_.c_str()) != 0) {
            err = errno;
            failed = "rename";
        }
        // The real file has not been touched at this point. The error number was saved earlier, so
        // this call cannot disturb the message.
        if (failed) std::remove(temp.c_str());
    } else {
        err = errno;
        failed = "create";
    }
    if (failed) {
        logLine("STORE: cannot save " + path_ + " (" + failed + " " + temp + ": " +
                std::strerror(err) + "); the value is kept in memory only");
    }
}

}  // namespace eng
