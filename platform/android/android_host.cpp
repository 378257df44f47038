// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "android_host.h"

#include <cassert>
#include <cstdint>
#include <exception>
#include <optional>

#include "engine.h"
#include "host/host_bridge.h"
#include "java_env.h"
#include "log.h"
#include "trace.h"

namespace bm {

namespace {

// JNI looks these up by exact text at run time, so the spelling, the signature (one String, no
// result) and the field name must match the Java class letter for letter. Renaming one side alone
// compiles but loses the messages.
constexpr const char* kReceive = "RecieveCppMessage";
constexpr const char* kReceiveSignature = "(Ljava/lang/String;)V";
constexpr const char* kSlot = "nativeHost";  // private static long of the host class

// Holds a Java object's monitor for a scope; the slot is read and written only under it, so a
// host is never used by CPPNativeCallHandler while it goes away.
class MonitorLock {
public:
    // Entering can fail, so users ask held() before they rely on the lock.
    MonitorLock(JNIEnv* env, jobject object)
        : env_(env), object_(object), held_(env->MonitorEnter(object) == JNI_OK) {}
    // Releasing a monitor that this thread never entered would raise a Java exception, hence the
    // check.
    ~MonitorLock() {
        if (held_) env_->MonitorExit(object_);
    }
    // A copy would release the same monitor a second time.
    MonitorLock(const MonitorLock&) = delete;
    MonitorLock& operator=(const MonitorLock&) = delete;
    bool held() const { return held_; }

private:
    JNIEnv* env_;
    jobject object_;
    bool held_;
};

// The class's slot for its receiving host, or nullptr (one log line naming what is lost).
jfieldID slotOf(JNIEnv* env, jclass hostClass, const char* lost) {
    // "J" is the JNI code for a Java long. A failed lookup leaves a Java exception pending, which
    // has to be taken before further JNI work.
    const jfieldID slot = env->GetStaticFieldID(hostClass, kSlot, "J");
    if (!slot) {
        takeJavaException(env);
        eng::logLine(std::string("ANDROID: the host class has no static long ") + kSlot + "; " +
                     lost);
    }
    return slot;
}

// Call this with the monitor held. A slot of 0 turns into nullptr, which means that no host is
// installed.
AndroidHost* hostIn(JNIEnv* env, jclass hostClass, jfieldID slot) {
    return reinterpret_cast<AndroidHost*>(
        static_cast<intptr_t>(env->GetStaticLongField(hostClass, slot)));
}

}  // namespace

// The result is a local reference, which the constructor turns into a global one. FindClass
// searches with the class loader of the calling Java code, so on a thread attached from native
// code it may not find an application class.
jclass AndroidHost::findHostClass(JNIEnv* env) {
    jclass found = env->FindClass(kHostClassName);
    if (!found) {
        const std::optional<std::string> why = takeJavaException(env);
        eng::logLine(std::string("ANDROID: no host class ") + kHostClassName + " (" +
                     why.value_or("not found") + ")");
    }
    return found;
}

AndroidHost::AndroidHost(eng::Engine& engine, HostBridge& bridge, JavaVM* vm, jclass hostClass)
    : engine_(engine), bridge_(bridge), vm_(vm) {
    ScopedJniEnv scope(vm_);
    JNIEnv* env = scope.get();
    if (!env || !hostClass) {
        eng::logLine("ANDROID: no host class; messages to and from the host are dropped");
        return;
    }
    // A local reference ends with the native call and belongs to one thread. The global one can be
    // used from any thread and keeps the class loaded, which keeps the method and field ids below
    // valid.
    class_ = static_cast<jclass>(env->NewGlobalRef(hostClass));
    receive_ = env->GetStaticMethodID(class_, kReceive, kReceiveSignature);
    // A missing method only stops messages to the host; setup goes on so that messages from the
    // host can still arrive.
    if (!receive_) {
        takeJavaException(env);
        eng::logLine(std::string("ANDROID: the host class has no static ") + kReceive +
                     kReceiveSignature + "; messages to the host are dropped");
    }
    slot_ = slotOf(env, class_, "messages from the host are dropped");
    if (!slot_) return;
    MonitorLock lock(env, class_);
    if (!lock.held()) {
        takeJavaException(env);
        eng::logLine("ANDROID: cannot lock the host class; messages from the host are dropped");
        return;
    }
    assert(!hostIn(env, class_, slot_) && "one AndroidHost per VM at a time");
    // The object's address travels through intptr_t into the 64-bit Java long, and hostIn reverses
    // the same casts.
    env->SetStaticLongField(class_, slot_, static_cast<jlong>(reinterpret_cast<intptr_t>(this)));
    installed_ = true;
}

AndroidHost::~AndroidHost() {
    if (!class_) return;
    ScopedJniEnv scope(vm_);
    JNIEnv* env = scope.get();
    if (!env) return;  // the VM is going; nothing can call in any more
    if (installed_) {
        // Waits for a takeFromJava call that is still using this host, because that call holds the
        // same monitor until it returns. Once the slot is cleared, later calls find no host.
        MonitorLock lock(env, class_);
        if (hostIn(env, class_, slot_) == this) env->SetStaticLongField(class_, slot_, 0);
    }
    // The lock's scope has closed by now, so the monitor is released while the reference is still
    // valid.
    env->DeleteGlobalRef(class_);
}

void AndroidHost::RecieveCppMessage(const std::string& message) {
    engine_.trace().write("host", {{"message", message}});
    if (!receive_) return;
    ScopedJniEnv scope(vm_);
    JNIEnv* env = scope.get();
    if (!env) {
        eng::logLine("ANDROID: this thread cannot join the VM; a message to the host is dropped");
        return;
    }
    jstring text = newJavaString(env, message);
    if (!text) {
        eng::logLine("ANDROID: a message to the host is not UTF-8 text; dropped");
        return;
    }
    env->CallStaticVoidMethod(class_, receive_, text);
    // An exception from the Java side would stay pending and disturb later JNI calls, so it is
    // taken and logged here.
    if (const std::optional<std::string> thrown = takeJavaException(env))
        eng::logLine("ANDROID: the host's " + std::string(kReceive) + " threw " + *thrown);
    // On a thread attached from native code, local references are not freed after each call, so
    // repeated messages would pile up.
    env->DeleteLocalRef(text);
}

void AndroidHost::takeFromJava(JNIEnv* env, jclass hostClass, jstring text) {
    // The text is copied before the monitor is taken, which keeps the lock short, and the copy
    // stays usable after the Java call returns.
    std::optional<std::string> copy = copyJavaString(env, text);
    if (!copy) {
        eng::logLine(text ? "ANDROID: a host message with an unpaired surrogate; dropped"
                          : "ANDROID: a null host message; dropped");
        return;
    }
    const jfieldID slot = slotOf(env, hostClass, "a host message is dropped");
    if (!slot) return;
    MonitorLock lock(env, hostClass);
    // Null covers both a failed lock and an empty slot, so the slot is never read without the
    // monitor.
    AndroidHost* host = lock.held() ? hostIn(env, hostClass, slot) : nullptr;
    if (!lock.held()) takeJavaException(env);
    if (!host) {
        eng::logLine("ANDROID: no game is running to take a host message; dropped");
        return;
    }
    // Still under the monitor, so the destructor cannot get past its own lock while the message is
    // being queued.
    host->queue(std::move(*copy));
}

void AndroidHost::queue(std::string text) {
    // The task holds the bridge and a weak pointer instead of the host, which may be gone when the
    // task runs. Once alive_ has been released with the host, expired() is true and the message is
    // dropped.
    engine_.tasks().post(
        [bridge = &bridge_, alive = std::weak_ptr<char>(alive_), text = std::move(text)] {
            if (!alive.expired()) bridge->CPPNativeCallHandler(text);
        });
}

}  // namespace bm

// The native method of the host class: static void CPPNativeCallHandler(String).
extern "C" JNIEXPORT void JNICALL Java_com_velto_Brindlemoor_AndroidNDKHelper_CPPNativeCallHandler(
    JNIEnv* env, jclass hostClass, jstring text) {
    // Nothing C++ throws may cross into the VM.
    try {
        bm::AndroidHost::takeFromJava(env, hostClass, text);
    } catch (const std::exception& e) {
        // The Java caller sees an ordinary return; the log line is the only trace of the lost
        // message.
        eng::logLine(std::string("ANDROID: a host message is dropped: ") + e.what());
    }
}
