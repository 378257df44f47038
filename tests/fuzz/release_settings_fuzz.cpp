// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Fuzzes the release settings as the launch reads them (release.json or --config): any bytes give
// settings whose every member is a text or the gate's switch, and a privacy page that is a web
// address or a content name that stays inside the content.
#include <jansson.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files.h"
#include "fuzz_support.h"
#include "json.h"
#include "platform.h"
#include "release_config.h"

namespace {

// Whether a content name could reach outside the content folder.
bool leaves(std::string_view name) {
    if (name.starts_with('/')) return true;
    return name == ".." || name.starts_with("../") || name.ends_with("/..") ||
           name.find("/../") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::Scratch scratch("release_settings");
    static const eng::Files files((scratch.path() / "content").string(),
                                  (scratch.path() / "data").string());
    const std::string path =
        scratch.write("release.json", std::string_view(reinterpret_cast<const char*>(data), size));
    const bm::ReleaseConfig config = bm::loadReleaseConfig(files, path);
    const std::string& page = config.privacyPolicyUrl;
    if (!page.empty() && !eng::isWebAddress(page) && leaves(page))
        fuzz::broken("the privacy page stays inside the content");
    // Each address is the file's text for its key when that is a text, else empty.
    eng::JsonPtr doc(json_loadb(reinterpret_cast<const char*>(data), size, 0, nullptr));
    const struct {
        const char* key;
        const std::string& value;
    } members[] = {{"publisherAppsUrl", config.publisherAppsUrl},
                   {"storePageUrl", config.storePageUrl},
                   {"promotionServer", config.promotionServer}};
    for (const auto& m : members) {
        json_t* value =
            doc && json_is_object(doc.get()) ? json_object_get(doc.get(), m.key) : nullptr;
        const std::string expected =
            json_is_string(value) ? std::string(json_string_value(value), json_string_length(value))
                                  : std::string();
        if (m.value != expected) fuzz::broken("an address is the file's text or empty");
    }
    json_t* gate =
        doc && json_is_object(doc.get()) ? json_object_get(doc.get(), "parentalGate") : nullptr;
    if (config.parentalGate != !json_is_false(gate)) fuzz::broken("only false turns the gate off");
    return 0;
}
