// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Property-list reader: every value type and nesting, what may surround the values (prolog,
// comments, entities, CDATA), and broken documents reported with the line of the fault.
#include <gtest/gtest.h>

#include <string>

#include "plist.h"

using namespace eng;

namespace {

// Feeds property-list text to the parser and checks either the values it builds or the first error
// and its line. The helper parses into a result owned by the caller and returns a reference into
// it, so that result must outlive every use of the reference. If parsing fails, it records the
// error and returns a static default value, which spares the caller from reading an empty
// optional. Accepted documents go through this helper, while broken ones call the parser directly
// and compare its error fields.
const PlistValue& parseOk(const std::string& text, PlistResult& keep) {
    keep = parsePlist(text);
    EXPECT_TRUE(keep.value.has_value()) << "line " << keep.errorLine << ": " << keep.error;
    static const PlistValue kNothing;
    return keep.value ? *keep.value : kNothing;
}

}  // namespace

TEST(Plist, ReadsEveryTypeAndNesting) {
    // One document mixes the forms a reader must accept: a byte order mark, a DOCTYPE with an
    // external identifier, comments before, inside and after the root, and both self-closed and
    // open-and-close empty elements.
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://x/y.dtd\">\n"
        "<!-- before the root -->\n"
        "<plist version=\"1.0\">\n"
        "<dict>\n"
        "  <key>name</key><string>Fish &amp; chips &lt;3 &#233;&#x263A; "
        "<![CDATA[a<b>&c]]></string>\n"
        "  <!-- between entries -->\n"
        "  <key>real</key><real> -2.5e3 </real>\n"
        "  <key>plus</key><real>+0.125</real>\n"
        "  <key>int</key><integer>-9007199254740993</integer>\n"
        "  <key>yes</key><true/>\n"
        "  <key>no</key><false></false>\n"
        "  <key>bytes</key><data>\n    aGVs\n    bG8=\n  </data>\n"
        "  <key>empty</key><string/>\n"
        "  <key>list</key><array>\n"
        "    <integer>1</integer>\n"
        "    <dict><key>inner</key><array/></dict>\n"
        "    <dict/>\n"
        "    <string>last</string>\n"
        "  </array>\n"
        "</dict>\n"
        "</plist>\n"
        "<!-- after the root -->\n";
    PlistResult keep;
    const PlistValue& root = parseOk(text, keep);
    ASSERT_EQ(root.type(), PlistValue::Type::Dict);
    // Keys come back in document order, not sorted: "real" stands before "plus" and "int".
    EXPECT_EQ(root.keys(), (std::vector<std::string>{"name", "real", "plus", "int", "yes", "no",
                                                     "bytes", "empty", "list"}));

    ASSERT_NE(root.find("name"), nullptr);
    // Plain text, named entities, decimal and hexadecimal references and CDATA join into one
    // string. &#233; becomes the two UTF-8 bytes C3 A9, while the <b> and &c inside CDATA stay
    // literal.
    EXPECT_EQ(*root.find("name")->text(), "Fish & chips <3 \xC3\xA9\xE2\x98\xBA a<b>&c");
    EXPECT_EQ(root.find("real")->type(), PlistValue::Type::Real);
    // The spaces around the number are ignored and the exponent applies: -2.5 times 1000 is -2500.
    EXPECT_EQ(root.find("real")->number(), -2500.0);
    // A real gives no integer even when its value is whole.
    EXPECT_EQ(root.find("real")->integer(), std::nullopt);
    EXPECT_EQ(root.find("plus")->number(), 0.125);
    // Integers keep every bit; number() gives them as reals too.
    EXPECT_EQ(root.find("int")->integer(), -9007199254740993LL);
    // The magnitude is 2^53 + 1, which a double cannot hold, so number() rounds to
    // -9007199254740992 and only integer() is exact.
    EXPECT_EQ(root.find("int")->number(), static_cast<double>(-9007199254740993LL));
    EXPECT_EQ(root.find("yes")->boolean(), true);
    EXPECT_EQ(root.find("no")->boolean(), false);
    // A boolean is not turned into 1 or 0.
    EXPECT_EQ(root.find("yes")->number(), std::nullopt);
    EXPECT_EQ(root.find("bytes")->type(), PlistValue::Type::Data);
    // The base64 is split over two indented lines, so whitespace within the data must be skipped
    // before decoding. text() serves for data as well as strings.
    EXPECT_EQ(*root.find("bytes")->text(), "hello");
    EXPECT_EQ(*root.find("empty")->text(), "");
    // A missing key gives null, unlike a key whose element is merely empty.
    EXPECT_EQ(root.find("absent"), nullptr);

    const PlistValue& list = *root.find("list");
    ASSERT_EQ(list.type(), PlistValue::Type::Array);
    // Stops the test here on a wrong size, since the checks below index up to item 3.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.items()[0].integer(), 1);
    EXPECT_EQ(list.find("inner"), nullptr) << "an array has no keys";
    const PlistValue* inner = list.items()[1].find("inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->type(), PlistValue::Type::Array);
    EXPECT_EQ(inner->size(), 0u);
    EXPECT_EQ(list.items()[2].type(), PlistValue::Type::Dict);
    EXPECT_EQ(list.items()[2].size(), 0u);
    EXPECT_EQ(*list.items()[3].text(), "last");
}

TEST(Plist, AnArrayRootAndWindowsLineEndsAreRead) {
    PlistResult keep;
    // Carriage returns between elements count as whitespace, and neither an XML declaration nor a
    // version attribute is required.
    const PlistValue& root = parseOk("<plist>\r\n<array><real>1</real></array>\r\n</plist>", keep);
    ASSERT_EQ(root.type(), PlistValue::Type::Array);
    EXPECT_EQ(root.items().at(0).number(), 1.0);
}

TEST(Plist, BrokenDocumentsGiveTheFirstErrorWithItsLine) {
    struct Case {
        const char* text;
        // Lines count from 1.
        int line;
        // A part of the expected message, not the whole of it.
        const char* says;
    };
    const std::string deep = std::string("<plist>") + [] {
        std::string s;
        for (int i = 0; i < 70; ++i) s += "<array>";
        for (int i = 0; i < 70; ++i) s += "</array>";
        return s;
    }() + "</plist>";
    const Case cases[] = {
        {"", 1, "not a property list"},
        {"{\"maxParticles\": 10}", 1, "not a property list"},
        {"<?xml version=\"1.0\"?>\n<html><body/></html>", 2, "the root element is <html>"},
        {"<plist/>", 1, "holds no value"},
        {"<plist>\n</plist>", 1, "holds no value"},
        {"<plist>\n<dict>\n<key>a</key><real>1</real>\n</plist>", 4,
         "expected </dict>, found </plist>"},
        {"<plist>\n<array>\n<string>x</real>\n</array></plist>", 3,
         "expected </string>, found </real>"},
        {"<plist>\n<string>never closed", 2, "<string> is never closed"},
        {"<plist>\n<dict>\n<key>a</key>\n</dict></plist>", 3, "key 'a' has no value"},
        {"<plist>\n<dict>\n<real>1</real></dict></plist>", 3, "<real> in a <dict> without a <key>"},
        {"<plist>\n<dict>\n<key>a</key><true/>\n<key>a</key><false/></dict></plist>", 4,
         "key 'a' appears twice"},
        {"<plist>\n<dict>hello</dict></plist>", 2, "text inside <dict>"},
        {"<plist><key>a</key></plist>", 1, "<key> outside a <dict>"},
        {"<plist>\n\n<real>fast</real></plist>", 3, "<real> 'fast' is not a number"},
        {"<plist><real>1.5.2</real></plist>", 1, "is not a number"},
        {"<plist><real></real></plist>", 1, "is not a number"},
        {"<plist>\n<integer>1.5</integer></plist>", 2, "not a whole number"},
        {"<plist><integer>99999999999999999999</integer></plist>", 1,
         "not a whole number in range"},
        {"<plist>\n<data>@@@@</data></plist>", 2, "not valid base64"},
        {"<plist><data>QUJD=QQ</data></plist>", 1, "not valid base64"},
        {"<plist>\n<float>1</float></plist>", 2, "unknown element <float>"},
        {"<plist><date>2024-01-01T00:00:00Z</date></plist>", 1, "<date> values are not supported"},
        {"<plist>\n<string>&nbsp;</string></plist>", 2, "unknown entity &nbsp;"},
        {"<plist><string>&#xD800;</string></plist>", 1, "bad character reference"},
        {"<plist><string>a & b</string></plist>", 1, "starts no entity"},
        {"<plist>\n<string><b>x</b></string></plist>", 2, "unexpected <b> inside <string>"},
        {"<plist><true>yes</true></plist>", 1, "unexpected text inside <true>"},
        {"<plist><string>a</string>\n<string>b</string></plist>", 2,
         "expected </plist>, found <string>"},
        {"<plist><string>a</string></plist>\n<plist/>", 2, "unexpected text after </plist>"},
        {"<!DOCTYPE plist [<!ENTITY x \"y\">]>\n<plist/>", 1, "DOCTYPE with its own declarations"},
        {"<plist>\n<!-- open comment", 2, "unterminated comment"},
        {"<plist>\n<array <string/>", 2, "unterminated tag <array"},
        {deep.c_str(), 1, "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const PlistResult r = parsePlist(c.text);
        // A failed parse gives no value at all, even when earlier entries were well formed.
        EXPECT_FALSE(r.value.has_value());
        // These checks do not stop the loop, so one run shows every failing case, each labelled
        // with its text.
        EXPECT_EQ(r.errorLine, c.line) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
    }
}
