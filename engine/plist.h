// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// A small reader for XML property lists, the format particle-designer effects are saved in.
// Depends on the standard library only. It reads dict, key, string, real, integer, true, false,
// array and data (base64); it does not write, and rejects dates, binary plists and DTD entities.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class PlistValue {
public:
    enum class Type { String, Real, Integer, Boolean, Data, Array, Dict };

    // Builders, as the parser makes values.
    static PlistValue makeString(std::string text);
    static PlistValue makeReal(double value);
    static PlistValue makeInteger(int64_t value);
    static PlistValue makeBoolean(bool value);
    // `bytes` are the decoded bytes.
    static PlistValue makeData(std::string bytes);
    static PlistValue makeArray(std::vector<PlistValue> items);
    // Keys and values in file order; keys must be distinct.
    static PlistValue makeDict(std::vector<std::string> keys, std::vector<PlistValue> values);

    Type type() const { return type_; }
    // A real or an integer.
    bool isNumber() const { return type_ == Type::Real || type_ == Type::Integer; }
    // A real, or an integer converted; nullopt for other types.
    std::optional<double> number() const;
    // An integer only; nullopt for other types (reals included).
    std::optional<int64_t> integer() const;
    // A true or false; nullopt for other types.
    std::optional<bool> boolean() const;
    // The text of a string or the bytes of a data; nullptr for other types. Owned by the value.
    const std::string* text() const;
    // An array's elements, or a dict's values in file order (keys() gives their keys).
    const std::vector<PlistValue>& items() const { return items_; }
    // A dict's keys in file order; empty for other types.
    const std::vector<std::string>& keys() const { return keys_; }
    // Elements of an array, entries of a dict; 0 for other types.
    size_t size() const { return items_.size(); }
    // The value under this key of a dict; nullptr if absent or this is not a dict. Owned by this.
    const PlistValue* find(std::string_view key) const;

private:
    Type type_ = Type::String;
    std::string text_;
    double real_ = 0;
    int64_t integer_ = 0;
    bool boolean_ = false;
    std::vector<std::string> keys_;
    std::vector<PlistValue> items_;
};

struct PlistResult {
    std::optional<PlistValue> value;  // the root value, when the whole text parsed
    int errorLine = 0;                // 1-based line of the first error, 0 on success
    std::string error;                // what was wrong (without the line), empty on success
};

// Parses a whole XML property list document (one value inside <plist>).
PlistResult parsePlist(std::string_view text);

}  // namespace eng
