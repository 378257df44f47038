// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "store.h"

#include <fcntl.h>
#include <jansson.h>
#include <unistd.h>

#include <algorithm>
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

#include "disk_sync.h"
#include "json.h"
#include "log.h"

namespace eng {

namespace {

// Nine significant digits bring every float back exactly.
constexpr size_t kRealFormat = JSON_REAL_PRECISION(9);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A new JSON value for a store value (any alternative of the store's variant).
template <typename Variant>
json_t* toJson(const Variant& value) {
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
    char* text = json_dumps(json, flags | kRealFormat);
    if (!text) return {};
    std::string result(text);
    std::free(text);
    return result;
}

// Reads a whole file of at most `limit` bytes; nullopt and the errno value when it cannot be
// opened or read, `tooLarge` set (and nullopt) when it holds more.
std::optional<std::string> readAll(const std::string& path, uintmax_t limit, int& err,
                                   bool& tooLarge) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        err = errno;
        return std::nullopt;
    }
    std::string data;
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        data.append(buffer, got);
        if (data.size() > limit) {
            tooLarge = true;
            return std::nullopt;
        }
    }
    if (std::ferror(file.get())) {
        err = errno;
        return std::nullopt;
    }
    return data;
}

// The JSON text of a string, or empty when it is not valid UTF-8.
std::string jsonString(std::string_view text) {
    JsonPtr json(json_stringn(text.data(), text.size()));
    return json ? dumpText(json.get(), JSON_ENCODE_ANY) : std::string();
}

// Bytes written per write step.
constexpr size_t kChunk = 16 << 10;

}  // namespace

Store::Store(std::string filePath) : path_(std::move(filePath)) {
    assert(!path_.empty());
    load();
}

Store::~Store() {
    flush();
}

template <typename T>
T Store::get(std::string_view key, T def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    const T* value = std::get_if<T>(&it->second.value);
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

void Store::setObserver(Observer observer) {
    observer_ = std::move(observer);
}

void Store::setWriteHook(WriteHook hook) {
    hook_ = std::move(hook);
}

void Store::setWrittenHook(std::function<void()> hook) {
    written_ = std::move(hook);
}

// Keeps the value with its JSON text, made once here rather than at every write of the file.
void Store::put(std::string key, Value value) {
    Entry entry;
    JsonPtr json(toJson(value));
    if (json) entry.valueJson = dumpText(json.get(), JSON_ENCODE_ANY);
    const std::string keyJson = jsonString(key);
    if (!keyJson.empty() && !entry.valueJson.empty()) entry.line = keyJson + ": " + entry.valueJson;
    entry.value = std::move(value);
    values_.insert_or_assign(std::move(key), std::move(entry));
}

void Store::set(std::string_view key, Value value) {
    auto old = values_.find(key);
    const bool same = old != values_.end() && old->second.value == value;
    if (!same) {
        put(std::string(key), std::move(value));
        pending_ = true;  // the file already holds an unchanged value
    }
    if (observer_) {
        auto it = values_.find(key);
        observer_(it->first, it->second.valueJson);
    }
}

void Store::load() {
    int err = 0;
    bool tooLarge = false;
    std::optional<std::string> data = readAll(path_, kMaxFileBytes, err, tooLarge);
    if (tooLarge) {
        // Reading and keeping it would stall every start; the launch writes fresh defaults.
        moveAside("is larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB", path_ + ".bad");
        return;
    }
    if (!data) {
        if (err == ENOENT || err == ENOTDIR) return;  // no file yet: nothing stored
        moveAsideNumbered(std::string("cannot be read (") + std::strerror(err) + ")");
        return;
    }
    json_error_t error;
    JsonPtr root(json_loadb(data->data(), data->size(), JSON_DECODE_ANY, &error));
    if (!root) {
        moveAsideNumbered("is not valid JSON (line " + std::to_string(error.line) + ": " +
                          error.text + ")");
        return;
    }
    if (!json_is_object(root.get())) {
        moveAsideNumbered("is not a JSON object");
        return;
    }

    std::string ignored;
    const char* key;
    json_t* value;
    json_object_foreach(root.get(), key, value) {
        if (json_is_boolean(value)) {
            put(key, json_is_true(value));
        } else if (json_is_integer(value) && json_integer_value(value) >= INT_MIN &&
                   json_integer_value(value) <= INT_MAX) {
            put(key, static_cast<int>(json_integer_value(value)));
        } else if (json_is_real(value) &&
                   std::fabs(json_real_value(value)) <= std::numeric_limits<float>::max()) {
            put(key, static_cast<float>(json_real_value(value)));
        } else if (json_is_string(value)) {
            put(key, std::string(json_string_value(value), json_string_length(value)));
        } else {
            ignored += ignored.empty() ? "" : ", ";
            ignored += key;
        }
    }
    if (!ignored.empty()) {
        logLine("STORE: " + path_ + ": ignored values of unsupported type or range: " + ignored);
    }
}

void Store::moveAside(const std::string& reason, const std::string& aside) {
    if (std::rename(path_.c_str(), aside.c_str()) == 0) {
        logLine("STORE: " + path_ + " " + reason + "; moved it to " + aside + ", starting empty");
    } else {
        logLine("STORE: " + path_ + " " + reason + "; could not move it to " + aside + " (" +
                std::strerror(errno) + "), starting empty");
    }
}

// Keeps the broken file for a look later; never overwrites an earlier one.
void Store::moveAsideNumbered(const std::string& reason) {
    std::string aside;
    std::error_code ec;
    for (int n = 1;; ++n) {
        aside = path_ + ".corrupt-" + std::to_string(n);
        if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
    }
    moveAside(reason, aside);
}

void Store::logOnce(const std::string& cause, const std::string& line) {
    if (logged_.insert(cause).second) logLine(line);
}

// The file's text: the object with one key a line, in key order. Values that are not valid
// UTF-8 text stay in memory only.
std::string Store::fileText() {
    size_t size = 4;
    for (const auto& [key, entry] : values_) size += entry.line.size() + 4;
    std::string text;
    text.reserve(size);
    text += '{';
    bool first = true;
    for (const auto& [key, entry] : values_) {
        if (entry.line.empty()) {
            logOnce("utf8:" + key, "STORE: " + path_ + ": '" + key +
                                       "' is not valid UTF-8 text; kept in memory only");
            continue;
        }
        text += first ? "\n  " : ",\n  ";
        text += entry.line;
        first = false;
    }
    text += first ? "}\n" : "\n}\n";
    return text;
}

bool Store::step(int& number, int& err) {
    const int fault = hook_ ? hook_(number) : 0;
    ++number;
    if (fault == 0) return true;
    err = fault;
    return false;
}

// Writes the whole store to a temporary file beside the real one, flushes it to the disk,
// renames it over the real name and flushes the folder, as a database does: a process killed or
// a power cut at any moment leaves either the old or the new file whole.
void Store::flush() {
    if (!pending_) return;
    pending_ = false;  // a failure waits for the next change rather than retrying every frame
    const std::string text = fileText();
    if (text.size() > kMaxFileBytes) {
        logOnce("size", "STORE: cannot save " + path_ + ": " + std::to_string(text.size()) +
                            " bytes is over the bound; the values are kept in memory only");
        return;
    }

    std::filesystem::path parent = std::filesystem::path(path_).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);  // open reports it

    const std::string temp = path_ + ".tmp";
    int number = 0;
    int err = 0;
    const char* failed = "create";
    int fd = -1;
    if (step(number, err)) {
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) err = errno;
    }
    if (fd >= 0) {
        failed = "write";
        bool ok = true;
        for (size_t done = 0; ok && done < text.size();) {
            ok = step(number, err);
            if (!ok) break;
            const ssize_t n = ::write(fd, text.data() + done, std::min(kChunk, text.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : EIO;
                ok = false;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (ok) {
            failed = "sync";
            ok = step(number, err) && syncFile(fd, err);
        }
        if (ok) {
            failed = "close";
            ok = step(number, err);
        }
        if (::close(fd) != 0 && ok) {
            err = errno;
            ok = false;
        }
        if (ok) {
            failed = "rename";
            ok = step(number, err) && std::rename(temp.c_str(), path_.c_str()) == 0;
            if (!ok && err == 0) err = errno;
        }
        if (ok) {
            ++writes_;
            // The new file is in place; only its name may not yet be on the disk.
            if (!step(number, err) || !syncFolder(folderOf(path_), err)) {
                logOnce("sync-folder:" + std::to_string(err),
                        "STORE: saved " + path_ + " but cannot flush its folder to the disk (" +
                            std::strerror(err) + ")");
            }
            if (written_) written_();
            return;
        }
        std::remove(temp.c_str());
    }
    logOnce(std::string("save:") + failed + ":" + std::to_string(err),
            "STORE: cannot save " + path_ + " (" + failed + " " + temp + ": " + std::strerror(err) +
                "); the values are kept in memory only");
}

}  // namespace eng
