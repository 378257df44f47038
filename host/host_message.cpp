// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "host_message.h"

#include <cassert>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "json.h"
#include "log.h"

namespace bm {

namespace {

// The jansson value of a parameter, or null when a text is not UTF-8.
eng::JsonPtr toJson(const HostValue& value) {
    // Works recursively: jansson returns null for a string that is not valid UTF-8, and each level
    // passes that null up, so one bad text anywhere rejects the whole value.
    switch (value.kind()) {
        case HostValue::Kind::Text:
            return eng::JsonPtr(json_stringn(value.text().data(), value.text().size()));
        case HostValue::Kind::Array: {
            eng::JsonPtr array(json_array());
            for (const HostValue& item : value.items()) {
                eng::JsonPtr j = toJson(item);
                // The append takes over the reference even when it fails, so releasing the pointer
                // first neither leaks nor frees twice.
                if (!j || json_array_append_new(array.get(), j.release()) != 0) return nullptr;
            }
            return array;
        }
        case HostValue::Kind::Dictionary: {
            eng::JsonPtr object(json_object());
            for (const auto& [key, member] : value.members()) {
                eng::JsonPtr j = toJson(member);
                if (!j ||
                    json_object_setn_new(object.get(), key.data(), key.size(), j.release()) != 0)
                    return nullptr;
            }
            return object;
        }
    }
    return nullptr;
}

}  // namespace

HostValue HostValue::array(std::vector<HostValue> items) {
    HostValue v(Kind::Array);
    v.items_ = std::move(items);
    return v;
}

HostValue HostValue::dictionary(std::vector<Member> members) {
    HostValue v(Kind::Dictionary);
    v.members_ = std::move(members);
    return v;
}

HostValue loadAdMobParams() {
    return HostValue::dictionary({{"bundleid", "loadADMob"}});
}

std::optional<std::string> serializeHostMessage(std::string_view method,
                                                const std::optional<HostValue>& params) {
    // The caller must ensure this; the check exists only in builds with assertions on.
    assert(!params || params->kind() == HostValue::Kind::Dictionary);
    eng::JsonPtr message(json_object());
    eng::JsonPtr name(json_stringn(method.data(), method.size()));
    bool ok =
        name && json_object_set_new(message.get(), "calling_method_name", name.release()) == 0;
    if (ok && params) {
        // Without params the member is left out altogether, so "hideAd" alone becomes
        // {"calling_method_name":"hideAd"}.
        eng::JsonPtr p = toJson(*params);
        ok = p && json_object_set_new(message.get(), "calling_method_params", p.release()) == 0;
    }
    if (!ok) {
        eng::logLine("HOST: message '" + std::string(method) +
                     "' holds text that is not UTF-8; not sent");
        return std::nullopt;
    }
    // With ASCII escaping a zero character inside a text is written as an escape, so the result
    // has no early terminator and the copy below is complete.
    char* text = json_dumps(message.get(), JSON_COMPACT | JSON_ENSURE_ASCII);
    if (!text) return std::nullopt;
    std::string out(text);
    // The buffer from json_dumps belongs to the caller and must be freed after the copy.
    std::free(text);
    return out;
}

std::optional<IncomingMessage> parseHostMessage(std::string_view text, HostParseError& error) {
    json_error_t err;
    // The length is passed explicitly, so the view needs no terminating zero.
    eng::JsonPtr root(json_loadb(text.data(), text.size(), 0, &err));
    if (!root) {
        error = {err.line, err.text};
        return std::nullopt;
    }
    IncomingMessage message;
    // The getters return null for an array root or a missing member, and the string test accepts
    // null. The pointers are borrowed from root, so the texts are copied before it goes.
    const json_t* name = json_object_get(root.get(), "calling_method_name");
    if (json_is_string(name))
        message.method.assign(json_string_value(name), json_string_length(name));
    const json_t* params = json_object_get(root.get(), "calling_method_params");
    // Params that are missing or not an object also give null here, leaving bundleId unset.
    const json_t* bundle = json_object_get(params, "bundleid");
    if (json_is_string(bundle))
        message.bundleId.emplace(json_string_value(bundle), json_string_length(bundle));
    return message;
}

// Text after the digits is ignored: " -12px" gives -12. Only one sign is read, so "+-5" gives 0.
int leadingInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The cap is one above INT_MAX, the magnitude of INT_MIN, and holding it at each digit
        // keeps the multiplication from overflowing. "99999999999" stops at 2147483648 and ends as
        // 2147483647; with a minus sign it ends as -2147483648.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

}  // namespace bm
