// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "release_config.h"

#include <jansson.h>

#include <algorithm>
#include <string_view>

#include "files.h"
#include "json.h"
#include "log.h"
#include "platform.h"
#include "script.h"

namespace bm {

namespace {

// A content name must stay inside the content: no absolute name and no ".." part.
bool leavesTheContent(std::string_view name) {
    if (name.starts_with('/')) return true;
    // Checks the name part by part between slashes. In "a/../b" the second part starts at 2, ends
    // at 4 and matches; "a..b" is a single part and passes. Capping the slash at the name's size
    // lets the last part be tested, after which from is size + 1 and the loop ends.
    for (size_t from = 0; from <= name.size();) {
        const size_t slash = std::min(name.find('/', from), name.size());
        if (name.substr(from, slash - from) == "..") return true;
        from = slash + 1;
    }
    return false;
}

}  // namespace

ReleaseConfig loadReleaseConfig(const eng::Files& files, const std::string& file) {
    ReleaseConfig config;
    const auto text = files.readFile(file);
    if (!text) {
        eng::logLine("CONFIG: release settings '" + file + "' not found: no web addresses");
        return config;
    }
    json_error_t error;
    eng::JsonPtr doc(json_loadb(text->data(), text->size(), 0, &error));
    if (!doc) {
        eng::logLine("CONFIG: " + file + ":" + std::to_string(error.line) + ":" +
                     std::to_string(error.column) + ": " + error.text);
        return config;
    }
    // Without extra decoding flags jansson accepts an array at the top as well as an object, so a
    // well-formed file can still fail here.
    if (!json_is_object(doc.get())) {
        eng::logLine("CONFIG: " + file + ": the settings must be one JSON object");
        return config;
    }
    // Each row ties a JSON key to the text field it fills; a new text setting needs a field and a
    // row here.
    const struct {
        const char* key;
        std::string ReleaseConfig::*field;
    } keys[] = {{"publisherAppsUrl", &ReleaseConfig::publisherAppsUrl},
                {"storePageUrl", &ReleaseConfig::storePageUrl},
                {"privacyPolicyUrl", &ReleaseConfig::privacyPolicyUrl},
                {"promotionServer", &ReleaseConfig::promotionServer}};
    for (const auto& k : keys) {
        // The value is borrowed from doc and must not be released here. An absent key keeps its
        // default silently, and a wrong kind costs only that one setting.
        json_t* value = json_object_get(doc.get(), k.key);
        if (!value) continue;
        if (!json_is_string(value)) {
            eng::logLine(std::string("CONFIG: ") + file + ": '" + k.key + "' is not a text");
            continue;
        }
        config.*k.field = json_string_value(value);
    }
    // Runs after the loop has filled the field. Web addresses are exempt, since the content rule
    // applies only to page names: "pages/privacy.html" stays, "../privacy.html" is cleared.
    if (!config.privacyPolicyUrl.empty() && !eng::isWebAddress(config.privacyPolicyUrl) &&
        leavesTheContent(config.privacyPolicyUrl)) {
        eng::logLine("CONFIG: " + file + ": 'privacyPolicyUrl' " +
                     eng::shownToken(config.privacyPolicyUrl) +
                     " names a file outside the content; no privacy page");
        config.privacyPolicyUrl.clear();
    }
    // Only a real JSON boolean can switch the gate off; 0 or the text "false" leaves it on.
    if (json_t* gate = json_object_get(doc.get(), "parentalGate")) {
        if (json_is_boolean(gate)) {
            config.parentalGate = json_is_true(gate);
        } else {
            eng::logLine("CONFIG: " + file +
                         ": 'parentalGate' is not true or false; the gate stays on");
        }
    }
    return config;
}

}  // namespace bm
