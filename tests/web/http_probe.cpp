// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The engine's HTTP client as the browser build has it (over fetch), driven by a test page:
// each request the page lists is made with its own body limit and time limit, and every
// response goes back to the page as one JSON object. Built by the web build as http_probe.js.
#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>

#include "http.h"
#include "task_queue.h"

namespace {

// The requests: "url maxBody totalTimeout" lines from the page's Module.bmRequests.
// clang-format off
EM_JS(char*, probeRequests, (), {
    return allocateUTF8(Module.bmRequests.join("\n"));
});
// clang-format on

// clang-format off
EM_JS(void, probeAnswer, (const char* tag, int ok, int status, const char* error, int bodyBytes), {
    Module.bmAnswers.push({ tag: UTF8ToString(tag), ok: !!ok, status, error: UTF8ToString(error), bodyBytes });
});
// clang-format on

// clang-format off
EM_JS(void, probeDone, (), { Module.bmProbeDone = true; });
// clang-format on

}  // namespace

int main() {
    eng::TaskQueue queue;
    eng::HttpClient client(queue);
    char* text = probeRequests();
    std::string lines(text);
    std::free(text);
    int waiting = 0;
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        if (end == std::string::npos) end = lines.size();
        const std::string line = lines.substr(at, end - at);
        at = end + 1;
        const size_t a = line.find(' ');
        const size_t b = line.find(' ', a + 1);
        eng::HttpRequest req{.url = line.substr(0, a), .tag = line.substr(0, a)};
        req.maxBody = std::stoul(line.substr(a + 1, b - a - 1));
        req.totalTimeout = std::stod(line.substr(b + 1));
        ++waiting;
        client.get(req, [&waiting](const eng::HttpResponse& r) {
            probeAnswer(r.tag.c_str(), r.ok, static_cast<int>(r.status), r.error.c_str(),
                        static_cast<int>(r.body.size()));
            --waiting;
        });
    }
    while (waiting > 0) {
        emscripten_sleep(10);
        queue.runPending();
    }
    probeDone();
    return 0;
}
