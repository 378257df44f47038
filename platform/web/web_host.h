// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The host in a browser: it writes every message it gets to the trace, as the desktop host does,
// and on "savePhoto" hands the captured photo to the page as a download (the copy in the data
// folder stays, in the browser's lasting storage). Depends on the engine and host/host.h. It
// shows no ads.
#pragma once

#include <string>

#include "host/host.h"

namespace eng {
class Engine;
}

namespace bm {

class WebHost final : public Host {
public:
    // The engine must outlive the host; the host does not attach itself to a bridge.
    explicit WebHost(eng::Engine& engine);

    void RecieveCppMessage(const std::string& message) override;

private:
    void savePhoto();

    eng::Engine& engine_;
};

}  // namespace bm
