// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The host on an Android device: each message of the game goes to the static Java method
// AndroidNDKHelper.RecieveCppMessage(String), and each text the host hands the native
// AndroidNDKHelper.CPPNativeCallHandler(String), on any thread, is copied and handled on the
// game's main thread at the next frame through the engine's task queue. Depends on JNI, the
// engine and the host bridge. It shows no ads and keeps no Java object but the class.
#pragma once

#include <jni.h>

#include <memory>
#include <string>

#include "host/host.h"

namespace eng {
class Engine;
}

namespace bm {

class HostBridge;

// The host's Java class, as JNI names it.
inline constexpr const char* kHostClassName = "com/velto/Brindlemoor/AndroidNDKHelper";

class AndroidHost final : public Host {
public:
    // The host class, or nullptr (one log line) when the VM has none. Call it on a thread Java
    // started: a thread attached from native code sees only the system's classes.
    static jclass findHostClass(JNIEnv* env);

    // Made and destroyed on the main thread; engine and bridge must outlive it, and it goes
    // before the engine (texts still queued then are dropped). hostClass is a reference to the
    // host class valid on this thread (the host keeps a global one of its own); without it, or
    // without its endpoints, messages that way are dropped. The host becomes the class's
    // receiver of incoming texts (one host per VM at a time); it does not attach itself to the
    // bridge.
    AndroidHost(eng::Engine& engine, HostBridge& bridge, JavaVM* vm, jclass hostClass);
    ~AndroidHost() override;
    AndroidHost(const AndroidHost&) = delete;
    AndroidHost& operator=(const AndroidHost&) = delete;

    // Calls the static RecieveCppMessage with the message, attaching the thread for the call
    // when the VM does not know it; what the Java side throws is cleared and logged.
    void RecieveCppMessage(const std::string& message) override;

    // The native CPPNativeCallHandler, on any thread: copies the text and queues it for the
    // receiving host's main thread; a null text, a broken string or no host is one log line.
    static void takeFromJava(JNIEnv* env, jclass hostClass, jstring text);

private:
    void queue(std::string text);

    eng::Engine& engine_;
    HostBridge& bridge_;
    JavaVM* vm_;
    jclass class_ = nullptr;       // global reference
    jmethodID receive_ = nullptr;  // static void RecieveCppMessage(String)
    jfieldID slot_ = nullptr;      // static long nativeHost: the receiving host, 0 for none
    bool installed_ = false;
    // Queued texts hold this weakly, so one left in the engine's queue does nothing later.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace bm
