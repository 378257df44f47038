// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "web_host.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>

#include "engine.h"
#include "files.h"
#include "host/host_message.h"
#include "log.h"
#include "trace.h"

namespace {

constexpr const char* kPhoto = "GalleryImageName.png";  // not content: the dress-up captures it

// Gives the page the photo's bytes to offer as a file named `name`; the page copies them.
// clang-format off
EM_JS(void, webOfferDownload, (const char* name, const unsigned char* data, int size), {
    Module.bmOfferDownload(UTF8ToString(name), HEAPU8.slice(data, data + size));
});
// clang-format on

}  // namespace

namespace bm {

WebHost::WebHost(eng::Engine& engine) : engine_(engine) {}

void WebHost::RecieveCppMessage(const std::string& message) {
    engine_.trace().write("host", {{"message", message}});
    HostParseError error;
    const std::optional<IncomingMessage> m = parseHostMessage(message, error);
    if (m && m->method == "savePhoto") savePhoto();
}

void WebHost::savePhoto() {
    const std::string source = engine_.files().writablePath() + kPhoto;
    std::ifstream in(source, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        eng::logLine("HOST: savePhoto: no captured photo at " + source + "; nothing offered");
        return;
    }
    webOfferDownload("Brindlemoor-photo.png", reinterpret_cast<const unsigned char*>(bytes.data()),
                     static_cast<int>(bytes.size()));
}

}  // namespace bm
