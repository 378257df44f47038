// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The JSON text of a host message, both ways: {"calling_method_name": ..., "calling_method_params":
// {...}}. Depends on jansson. It knows no message names and sends nothing (host_bridge.h does).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bm {

// A parameter of a host message: a text, an array of values or a dictionary of named values.
class HostValue {
public:
    enum class Kind { Text, Array, Dictionary };
    using Member = std::pair<std::string, HostValue>;

    // A text (UTF-8).
    HostValue(std::string text) : kind_(Kind::Text), text_(std::move(text)) {}
    HostValue(const char* text) : HostValue(std::string(text)) {}
    // An array of values, in order.
    static HostValue array(std::vector<HostValue> items);
    // A dictionary; a key given twice keeps its last value.
    static HostValue dictionary(std::vector<Member> members);

    Kind kind() const { return kind_; }
    const std::string& text() const { return text_; }
    const std::vector<HostValue>& items() const { return items_; }
    const std::vector<Member>& members() const { return members_; }

private:
    explicit HostValue(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string text_;
    std::vector<HostValue> items_;
    std::vector<Member> members_;
};

// The only parameters the game sends: {"bundleid": "loadADMob"}.
HostValue loadAdMobParams();

// The compact text of a message, every non-ASCII character escaped; params, when given, must be
// a dictionary. nullopt (with one "HOST:" log line) when a text is not valid UTF-8.
std::optional<std::string> serializeHostMessage(std::string_view method,
                                                const std::optional<HostValue>& params);

// A message as it arrives: the method name (empty when missing or not a string) and the
// parameter member "bundleid" when it is present and a string.
struct IncomingMessage {
    std::string method;
    std::optional<std::string> bundleId;
};

// Why a text did not parse: the parser's line and message.
struct HostParseError {
    int line = 0;
    std::string text;
};

// Parses one incoming text (an object or an array, as jansson reads by default); on failure fills
// `error` and returns nullopt. An array has no name.
std::optional<IncomingMessage> parseHostMessage(std::string_view text, HostParseError& error);

// The leading decimal integer of a text, as C's atoi reads it (spaces, a sign, digits), clamped
// to int; 0 when there is none.
int leadingInteger(std::string_view text);

}  // namespace bm
