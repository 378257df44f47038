// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "trace.h"

#include <jansson.h>

#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <variant>

#include "json.h"
#include "log.h"

namespace eng {

namespace {

// Fifteen significant digits: 1.234 stays "1.234" rather than "1.2339999999999999".
constexpr size_t kRealFormat = JSON_REAL_PRECISION(15);

// JSON_ENCODE_ANY lets a bare number or boolean be dumped, which write() needs for record fields;
// by default jansson accepts only objects and arrays. The returned text is allocated with malloc,
// so it is copied and freed here.
std::string dumpText(const json_t* json) {
    char* text = json_dumps(json, JSON_ENCODE_ANY | kRealFormat);
    if (!text) return "null";
    std::string result(text);
    std::free(text);
    return result;
}

// A JSON string; bytes that are not valid UTF-8 text become '?', so the line stays readable.
json_t* jsonText(std::string_view text) {
    if (json_t* json = json_stringn(text.data(), text.size())) return json;
    std::string cleaned(text);
    for (char& c : cleaned) {
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    }
    return json_stringn(cleaned.data(), cleaned.size());
}

// The result is a new reference that the caller must hand on; write() gives it to
// json_object_set_new, which takes it over.
json_t* jsonValue(const TraceField::Value& value) {
    return std::visit(
        [](const auto& v) -> json_t* {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) return jsonText(v);
            if constexpr (std::is_same_v<T, bool>) return json_boolean(v);
            if constexpr (std::is_same_v<T, long long>) return json_integer(v);
            if constexpr (std::is_same_v<T, double>) {
                assert(std::isfinite(v) && "JSON has no NaN or infinity");
                json_t* real = json_real(v);
                // json_real returns null for NaN and infinity, so with asserts compiled out the
                // key still appears in the line, with a JSON null.
                return real ? real : json_null();
            }
        },
        value);
}

}  // namespace

void Trace::FileCloser::operator()(std::FILE* file) const {
    std::fclose(file);
}

Trace::Trace() = default;
Trace::~Trace() = default;

bool Trace::open(const std::string& path) {
    // Opening again closes the previous file, even if the new one could not be opened; the trace
    // then has no file.
    file_.reset(std::fopen(path.c_str(), "w"));
    if (!file_) logLine("TRACE: cannot open " + path + ": " + std::strerror(errno));
    return static_cast<bool>(file_);
}

void Trace::setClock(std::function<double()> now) {
    clock_ = std::move(now);
}

void Trace::write(std::string_view event, std::initializer_list<TraceField> fields) {
    // Rounds to whole milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
    const double time = clock_ ? std::round(clock_() * 1000.0) / 1000.0 : 0.0;
    // Counted before the early return, so count() and lastTime() also cover records that are
    // neither written nor kept.
    ++count_;
    lastTime_ = time;
    if (!file_ && !keep_) return;  // nobody reads it: nothing to build

    TraceRecord record;
    record.time = time;
    record.event = std::string(event);

    JsonPtr line(json_object());
    json_object_set_new(line.get(), "t", json_real(record.time));
    json_object_set_new(line.get(), "event", jsonText(event));
    for (const TraceField& field : fields) {
        assert(field.key != "t" && field.key != "event" && "reserved trace keys");
        json_t* value = jsonValue(field.value);
        // The text must be taken before json_object_set_new below, which takes ownership of value
        // and may release it.
        if (keep_) {
            const std::string* text = std::get_if<std::string>(&field.value);
            record.fields[field.key] = text ? *text : dumpText(value);
        }
        json_object_set_new(line.get(), field.key.c_str(), value);
    }

    if (file_) {
        // Flushed per line so a crash loses nothing already written.
        std::string text = dumpText(line.get());
        text += '\n';
        bool ok = std::fwrite(text.data(), 1, text.size(), file_.get()) == text.size();
        // The flush runs even after a short write, and errno is copied before reset(), because
        // closing the file can change it.
        if (std::fflush(file_.get()) != 0 || !ok) {
            int err = errno;
            file_.reset();  // closed first, so a log line that is traced cannot come back here
            logLine(std::string("TRACE: cannot write the trace file, closed it: ") +
                    std::strerror(err));
        }
    }
    // A failed write does not stop the record from being kept in memory.
    if (keep_) records_.push_back(std::move(record));
}

void Trace::debug(std::string_view text) {
    write("debug", {{"text", text}});
    if (verbose_) logLine(text);
}

std::vector<const TraceRecord*> Trace::find(std::string_view event) const {
    std::vector<const TraceRecord*> found;
    // The pointers lead into records_, and a push_back in write() may move its elements.
    for (const TraceRecord& record : records_) {
        if (record.event == event) found.push_back(&record);
    }
    return found;
}

}  // namespace eng
