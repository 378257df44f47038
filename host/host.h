// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The host application the game runs in, as the game sees it: one endpoint that takes each
// serialised message. Depends on nothing. Hosts answer through HostBridge::CPPNativeCallHandler,
// on the engine's main thread.
#pragma once

#include <string>

namespace bm {

class Host {
public:
    virtual ~Host() = default;
    // Takes one serialised message from the game ("RecieveCppMessage"); called synchronously on
    // the main thread.
    virtual void RecieveCppMessage(const std::string& message) = 0;
};

}  // namespace bm
