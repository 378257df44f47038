// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "plist.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <utility>

#include "number_text.h"
#include "utf8.h"

namespace eng {

// Turns the text of an XML property list into a tree of typed values and answers typed lookups on
// that tree. parsePlist runs a single-use recursive-descent Parser whose methods share one cursor,
// pos_, and move it forward as they consume text. Leaves are built first and handed up into arrays
// and dicts through the make functions. The first error is kept with its offset; from then on
// failed() is true, loops stop and callers return empty results up to run(), which reports either
// a value or a message with its line. The finished tree owns its strings and does not refer to the
// input.
PlistValue PlistValue::makeString(std::string text) {
    PlistValue v;
    v.type_ = Type::String;
    v.text_ = std::move(text);
    return v;
}

PlistValue PlistValue::makeReal(double value) {
    PlistValue v;
    v.type_ = Type::Real;
    v.real_ = value;
    return v;
}

PlistValue PlistValue::makeInteger(int64_t value) {
    PlistValue v;
    v.type_ = Type::Integer;
    v.integer_ = value;
    return v;
}

PlistValue PlistValue::makeBoolean(bool value) {
    PlistValue v;
    v.type_ = Type::Boolean;
    v.boolean_ = value;
    return v;
}

// The decoded bytes share text_ with strings; type_ tells the two apart.
PlistValue PlistValue::makeData(std::string bytes) {
    PlistValue v;
    v.type_ = Type::Data;
    v.text_ = std::move(bytes);
    return v;
}

PlistValue PlistValue::makeArray(std::vector<PlistValue> items) {
    PlistValue v;
    v.type_ = Type::Array;
    v.items_ = std::move(items);
    return v;
}

// keys and values run in parallel: the value of keys[i] is values[i]. Repeated keys are not
// checked here; the parser refuses them before it calls this.
PlistValue PlistValue::makeDict(std::vector<std::string> keys, std::vector<PlistValue> values) {
    assert(keys.size() == values.size());
    PlistValue v;
    v.type_ = Type::Dict;
    v.keys_ = std::move(keys);
    v.items_ = std::move(values);
    return v;
}

// Accepts integers too, so a caller that wants a real need not care whether the file says 2 or
// 2.0. Integers beyond 2^53 in magnitude may be rounded by the conversion.
std::optional<double> PlistValue::number() const {
    if (type_ == Type::Real) return real_;
    if (type_ == Type::Integer) return static_cast<double>(integer_);
    return std::nullopt;
}

// No conversion from a real, not even a whole one: 2.0 gives nullopt, since that could lose a
// fraction or overflow.
std::optional<int64_t> PlistValue::integer() const {
    if (type_ == Type::Integer) return integer_;
    return std::nullopt;
}

std::optional<bool> PlistValue::boolean() const {
    if (type_ == Type::Boolean) return boolean_;
    return std::nullopt;
}

// Serves strings and decoded data alike; check the type where the difference matters. The pointer
// refers into this value and lasts no longer than it does.
const std::string* PlistValue::text() const {
    return type_ == Type::String || type_ == Type::Data ? &text_ : nullptr;
}

// A linear search in file order, comparing keys exactly. Null means either a missing key or a
// value that is no dict, so a lookup on the wrong type needs no check beforehand. The result
// points into this value.
const PlistValue* PlistValue::find(std::string_view key) const {
    if (type_ != Type::Dict) return nullptr;
    for (size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

namespace {

// Deeper nesting than any real file has; stops a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// The four blanks XML knows, whatever the locale.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The digit's value from 0 to 63, or -1 for anything else; '=' is dealt with by the caller.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Standard base64 with optional padding; whitespace anywhere is ignored.
std::optional<std::string> decodeBase64(std::string_view s) {
    std::string out;
    // Collects six bits per digit; four digits make 24 bits, which are written out as three bytes,
    // highest first. "TWFu" becomes "Man".
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : s) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int d = base64Digit(c);
        // After the first '=' nothing but blanks and further '=' may follow, so two encoded pieces
        // run together are refused.
        if (d < 0 || padded) return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(d);
        if (++count == 4) {
            out += static_cast<char>((bits >> 16) & 0xFF);
            out += static_cast<char>((bits >> 8) & 0xFF);
            out += static_cast<char>(bits & 0xFF);
            bits = 0;
            count = 0;
        }
    }
    // A single left-over digit holds six bits, too few for a byte, so the text must have been cut
    // short.
    if (count == 1) return std::nullopt;
    // Two digits carry 12 bits, one byte and 4 spare bits: "TQ" gives 19 * 64 + 16 = 1232, and
    // 1232 >> 4 is 77, 'M'. Three digits carry 18 bits, two bytes and 2 spare ones. Spare bits are
    // dropped.
    if (count == 2) out += static_cast<char>((bits >> 4) & 0xFF);
    if (count == 3) {
        out += static_cast<char>((bits >> 10) & 0xFF);
        out += static_cast<char>((bits >> 2) & 0xFF);
    }
    return out;
}

struct Tag {
    // A view into the parsed text, so a Tag must not outlive it.
    std::string_view name;
    bool closing = false;  // </name>
    bool empty = false;    // <name/>
    size_t at = 0;         // offset of its '<'
};

// Rule for the parsing methods: an empty optional comes with an error already recorded through
// fail(), so callers just return and add no message of their own. An object is good for one run(),
// since the cursor and the error are never reset.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    PlistResult run() {
        PlistResult result;
        skipProlog();
        std::optional<PlistValue> root;
        if (!failed()) {
            // The conditions form one chain because tag stays in scope in the later branches. If
            // readTag() itself fails, none of them applies and its own error stands.
            if (pos_ >= s_.size() || s_[pos_] != '<') {
                fail(pos_, "not a property list (no <plist> element)");
            } else if (auto tag = readTag(); tag && (tag->closing || tag->name != "plist")) {
                fail(tag->at,
                     "not a property list (the root element is <" + std::string(tag->name) + ">)");
            } else if (tag && tag->empty) {
                fail(tag->at, "<plist> holds no value");
            } else if (tag) {
                const size_t plistAt = tag->at;
                skipBlank();
                // Checked before parseValue(), which would call the end tag unexpected instead of
                // saying that the list is empty.
                if (!failed() && startsWith("</")) {
                    fail(plistAt, "<plist> holds no value");
                } else if (!failed()) {
                    root = parseValue(0);
                    skipBlank();
                    if (root && !failed()) expectClosing("plist", plistAt);
                }
            }
        }
        if (!failed()) {
            // Comments and processing instructions may follow the root element; anything else left
            // over is an error, including a second root.
            skipMisc();
            if (!failed() && pos_ < s_.size()) fail(pos_, "unexpected text after </plist>");
        }
        if (failed()) {
            // The line is worked out only now, by counting newlines, so a successful parse does
            // not pay for it.
            result.errorLine = lineOf(errorAt_);
            result.error = error_;
        } else {
            result.value = std::move(root);
        }
        return result;
    }

private:
    // The message doubles as the error flag, so fail() must never be given an empty one.
    bool failed() const { return !error_.empty(); }

    void fail(size_t at, std::string message) {
        if (failed()) return;  // the first error is the one worth reading
        // Clamped to the text so that lineOf() can count up to it without running past the end.
        errorAt_ = std::min(at, s_.size());
        error_ = std::move(message);
    }

    int lineOf(size_t at) const {
        return 1 + static_cast<int>(std::count(s_.begin(), s_.begin() + at, '\n'));
    }

    bool startsWith(std::string_view p) const { return s_.substr(pos_).starts_with(p); }

    // Skips to just past `end`; false (with an error at `from`) if it never comes.
    bool skipPast(std::string_view end, size_t from, const char* what) {
        const size_t e = s_.find(end, pos_);
        if (e == std::string_view::npos) {
            fail(from, std::string("unterminated ") + what);
            return false;
        }
        pos_ = e + end.size();
        return true;
    }

    // Whitespace and comments: what may stand between the elements of a container.
    void skipBlank() {
        while (!failed()) {
            while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
            if (startsWith("<!--")) {
                skipPast("-->", pos_, "comment");
            } else {
                return;
            }
        }
    }

    // Blanks plus processing instructions: what may stand around the root element.
    void skipMisc() {
        while (!failed()) {
            skipBlank();
            if (startsWith("<?")) {
                skipPast("?>", pos_, "processing instruction");
            } else {
                return;
            }
        }
    }

    // The XML declaration, comments and a DOCTYPE (skipped; an internal subset is refused).
    void skipProlog() {
        if (startsWith("\xEF\xBB\xBF")) pos_ += 3;  // UTF-8 byte order mark
        skipMisc();
        if (failed() || !startsWith("<!DOCTYPE")) return;
        const size_t at = pos_;
        // Inside quotes '>' and '[' are plain characters, as a public identifier or address may
        // contain them; quote holds the character that ends the quoted part.
        char quote = 0;
        for (; pos_ < s_.size(); ++pos_) {
            const char c = s_[pos_];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                fail(pos_, "a DOCTYPE with its own declarations is not supported");
                return;
            } else if (c == '>') {
                ++pos_;
                skipMisc();
                return;
            }
        }
        // Reported where the DOCTYPE starts, since the cursor is at the end of the text by now.
        fail(at, "unterminated DOCTYPE");
    }

    // Reads a start, end or empty-element tag at '<'; attributes are skipped.
    std::optional<Tag> readTag() {
        Tag tag;
        tag.at = pos_;
        assert(pos_ < s_.size() && s_[pos_] == '<');
        ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        const size_t nameStart = pos_;
        while (pos_ < s_.size() && !isSpace(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/') ++pos_;
        tag.name = s_.substr(nameStart, pos_ - nameStart);
        if (tag.name.empty()) {
            fail(tag.at, "a '<' that starts no element");
            return std::nullopt;
        }
        char quote = 0;
        for (; pos_ < s_.size(); ++pos_) {
            const char c = s_[pos_];
            // A '>' or '/' inside a quoted attribute value does not end the tag.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '>' && !tag.closing) {
                tag.empty = true;
                pos_ += 2;
                return tag;
            } else if (c == '>') {
                ++pos_;
                // Also reached for the start of a container, whose content begins at the cursor.
                return tag;
            } else if (c == '<') {
                // A new '<' outside quotes means that the '>' was forgotten; stopping here puts
                // the error on this tag and not on a later one.
                break;
            }
        }
        fail(tag.at, "unterminated tag <" + std::string(tag.name));
        return std::nullopt;
    }

    // Consumes the end tag of the named element. Callers skip blanks and comments first, so
    // anything but '<' at the cursor is stray text. When the document simply ends, the error
    // points at openedAt, the start tag that was left open, which helps more than the last line.
    void expectClosing(std::string_view name, size_t openedAt) {
        if (failed()) return;
        if (pos_ >= s_.size()) {
            fail(openedAt, "<" + std::string(name) + "> is never closed");
            return;
        }
        if (s_[pos_] != '<') {
            fail(pos_, "unexpected text inside <" + std::string(name) + ">");
            return;
        }
        const auto tag = readTag();
        if (!tag) return;
        if (!tag->closing || tag->name != name)
            fail(tag->at, "expected </" + std::string(name) + ">, found <" +
                              (tag->closing ? "/" : "") + std::string(tag->name) + ">");
    }

    // Character data up to the element's end tag, with entities and CDATA sections resolved.
    std::optional<std::string> readText(std::string_view name, size_t openedAt) {
        std::string out;
        while (!failed()) {
            if (pos_ >= s_.size()) {
                fail(openedAt, "<" + std::string(name) + "> is never closed");
                return std::nullopt;
            }
            const char c = s_[pos_];
            if (c == '&') {
                if (!readEntity(out)) return std::nullopt;
            } else if (c != '<') {
                out += c;
                ++pos_;
            } else if (startsWith("<![CDATA[")) {
                const size_t at = pos_;
                // Past the nine characters of the opening marker. What follows is copied raw up to
                // "]]>", so '&' and '<' have no meaning in it.
                pos_ += 9;
                const size_t e = s_.find("]]>", pos_);
                if (e == std::string_view::npos) {
                    fail(at, "unterminated CDATA section");
                    return std::nullopt;
                }
                out.append(s_.substr(pos_, e - pos_));
                pos_ = e + 3;
            } else if (startsWith("<!--")) {
                skipPast("-->", pos_, "comment");
            } else if (startsWith("</")) {
                expectClosing(name, openedAt);
                if (failed()) return std::nullopt;
                return out;
            } else {
                const size_t at = pos_;
                const auto tag = readTag();
                // If readTag() failed, its error came first and this call changes nothing. Either
                // way the loop ends, because failed() is now true.
                fail(at, "unexpected <" + (tag ? std::string(tag->name) : std::string()) +
                             "> inside <" + std::string(name) + ">");
            }
        }
        return std::nullopt;
    }

    // Starts on '&' and appends the character it stands for, leaving the cursor after the ';'.
    bool readEntity(std::string& out) {
        const size_t at = pos_;
        const size_t semi = s_.find(';', pos_);
        // The limit keeps a bare '&' from pairing up with a ';' far away. The longest valid
        // reference without leading zeros, "&#x10FFFF;", has its ';' at offset 9.
        if (semi == std::string_view::npos || semi - pos_ > 12) {
            fail(at, "a '&' that starts no entity");
            return false;
        }
        const std::string_view e = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        static constexpr std::pair<std::string_view, char> kNamed[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        for (const auto& [name, c] : kNamed) {
            if (e == name) {
                out += c;
                return true;
            }
        }
        if (e.size() > 1 && e[0] == '#') {
            // "&#x41;" leaves "41", read in base 16 as 65, and "&#65;" gives the same in base 10:
            // both append 'A'.
            const bool hex = e[1] == 'x' || e[1] == 'X';
            const std::string_view digits = e.substr(hex ? 2 : 1);
            uint32_t cp = 0;
            const auto r =
                std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // All digits must be used up, so "&#12z;" fails. Zero, surrogates and values above
            // 0x10FFFF are refused as well, since they are no characters that could be stored as
            // text.
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
                cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                fail(at, "bad character reference &" + std::string(e) + ";");
                return false;
            }
            appendUtf8(out, cp);
        } else {
            fail(at, "unknown entity &" + std::string(e) + ";");
            return false;
        }
        return true;
    }

    // Reads one complete element with its content. The caller has skipped blanks, so the cursor
    // must be on '<'. Containers come back here with depth + 1 for their children.
    std::optional<PlistValue> parseValue(int depth) {
        if (pos_ >= s_.size() || s_[pos_] != '<') {
            fail(pos_, pos_ >= s_.size() ? "the document ends where a value should be"
                                         : "text where a value should be");
            return std::nullopt;
        }
        // The root value has depth 0, so depth 64 is still read and 65 is refused. The check comes
        // before anything is consumed, and the error points at the element that is too deep.
        if (depth > kMaxDepth) {
            fail(pos_, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
            return std::nullopt;
        }
        const auto tag = readTag();
        if (!tag) return std::nullopt;
        if (tag->closing) {
            fail(tag->at, "unexpected </" + std::string(tag->name) + ">");
            return std::nullopt;
        }
        const std::string_view name = tag->name;
        if (name == "dict") return parseDict(*tag, depth);
        if (name == "array") return parseArray(*tag, depth);
        if (name == "true" || name == "false") {
            // <true></true> is accepted like <true/>; blanks and comments may stand between the
            // tags, but text makes expectClosing() fail.
            if (!tag->empty) {
                skipBlank();
                expectClosing(name, tag->at);
                if (failed()) return std::nullopt;
            }
            return PlistValue::makeBoolean(name == "true");
        }
        if (name == "string" || name == "real" || name == "integer" || name == "data") {
            // An empty element such as <string/> keeps this empty text: fine for a string or data,
            // refused by leaf() for a number.
            std::string text;
            if (!tag->empty) {
                auto t = readText(name, tag->at);
                if (!t) return std::nullopt;
                text = std::move(*t);
            }
            return leaf(name, text, tag->at);
        }
        // These names get messages of their own because they are real property list elements, just
        // misplaced or not supported.
        if (name == "key") {
            fail(tag->at, "<key> outside a <dict>");
        } else if (name == "date") {
            fail(tag->at, "<date> values are not supported");
        } else {
            fail(tag->at, "unknown element <" + std::string(name) + ">");
        }
        return std::nullopt;
    }

    // Turns the collected text into a value. The offset is that of the start tag, so errors point
    // at the element. A string takes the text as it is; numbers are trimmed first.
    std::optional<PlistValue> leaf(std::string_view name, std::string& text, size_t at) {
        if (name == "string") return PlistValue::makeString(std::move(text));
        if (name == "data") {
            auto bytes = decodeBase64(text);
            if (!bytes) {
                fail(at, "<data> is not valid base64");
                return std::nullopt;
            }
            return PlistValue::makeData(std::move(*bytes));
        }
        std::string_view t = trim(text);
        // std::from_chars does not accept a leading plus sign, so "+5" is cut to "5" first.
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        if (name == "integer") {
            int64_t v = 0;
            const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
            // The number has to fill the whole text: "12abc" stops early and is refused, and a
            // value that does not fit 64 bits comes back with an error code.
            if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
                fail(at, "<integer> '" + text + "' is not a whole number in range");
                return std::nullopt;
            }
            return PlistValue::makeInteger(v);
        }
        double v = 0;
        const auto r = fromChars(t.data(), t.data() + t.size(), v);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            fail(at, "<real> '" + text + "' is not a number");
            return std::nullopt;
        }
        return PlistValue::makeReal(v);
    }

    // Called with the start tag already consumed. Stray text between the items is caught by
    // parseValue(), which insists on a '<'.
    std::optional<PlistValue> parseArray(const Tag& open, int depth) {
        std::vector<PlistValue> items;
        if (open.empty) return PlistValue::makeArray(std::move(items));
        while (true) {
            skipBlank();
            if (failed()) return std::nullopt;
            // Any end tag ends the loop, and so does the end of the text; expectClosing() then
            // tells a proper </array> from a wrong name or a missing tag.
            if (pos_ >= s_.size() || startsWith("</")) break;
            auto v = parseValue(depth + 1);
            if (!v) return std::nullopt;
            items.push_back(std::move(*v));
        }
        expectClosing("array", open.at);
        if (failed()) return std::nullopt;
        return PlistValue::makeArray(std::move(items));
    }

    // Alternates between a <key> and its value. The two lists grow together, and only once the
    // value has been read, so they have the same length when makeDict() takes them.
    std::optional<PlistValue> parseDict(const Tag& open, int depth) {
        std::vector<std::string> keys;
        std::vector<PlistValue> values;
        if (open.empty) return PlistValue::makeDict(std::move(keys), std::move(values));
        while (true) {
            skipBlank();
            if (failed()) return std::nullopt;
            if (pos_ >= s_.size() || startsWith("</")) break;
            if (s_[pos_] != '<') {
                fail(pos_, "text inside <dict>");
                return std::nullopt;
            }
            const auto tag = readTag();
            if (!tag) return std::nullopt;
            // End tags have already left the loop, so this is a value without its key or an
            // unknown element.
            if (tag->name != "key") {
                fail(tag->at, "<" + std::string(tag->name) + "> in a <dict> without a <key>");
                return std::nullopt;
            }
            std::string key;
            if (!tag->empty) {
                auto k = readText("key", tag->at);
                if (!k) return std::nullopt;
                key = std::move(*k);
            }
            // Refused because find() returns the first match, so a second value under the same key
            // could never be read. The search is linear, which makes the cost grow with the square
            // of the number of keys.
            if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
                fail(tag->at, "key '" + key + "' appears twice in one <dict>");
                return std::nullopt;
            }
            skipBlank();
            if (failed()) return std::nullopt;
            // Checked here so that the message can name the key; parseValue() would only complain
            // about the end tag.
            if (pos_ >= s_.size() || startsWith("</")) {
                fail(tag->at, "key '" + key + "' has no value");
                return std::nullopt;
            }
            auto v = parseValue(depth + 1);
            if (!v) return std::nullopt;
            // The key is moved last because the messages above still use it.
            keys.push_back(std::move(key));
            values.push_back(std::move(*v));
        }
        expectClosing("dict", open.at);
        if (failed()) return std::nullopt;
        return PlistValue::makeDict(std::move(keys), std::move(values));
    }

    // Not a copy: the text must stay in place while the parser runs.
    std::string_view s_;
    size_t pos_ = 0;
    size_t errorAt_ = 0;
    std::string error_;
};

}  // namespace

// The text is needed only during the call. Failure is reported in the result.
PlistResult parsePlist(std::string_view text) {
    return Parser(text).run();
}

}  // namespace eng
