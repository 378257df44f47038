// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The native side of the JVM tests' GameDriver: the real game, headless on the simulated clock,
// on a native thread of its own that the VM does not know (so every call into Java attaches),
// with the Android host between it and the JVM. Each call from Java runs its work on that thread
// and waits for it, so the tests stay deterministic without sleeping.
#include <jni.h>
#include <unistd.h>

#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "android_host.h"
#include "harness.h"
#include "host/host_bridge.h"
#include "java_env.h"
#include "node.h"
#include "script.h"
#include "store.h"
#include "trace.h"

namespace {

// One thread that runs the work it is given, in order, until it is destroyed.
class GameThread {
public:
    // The new thread enters loop() at once, possibly before the constructor returns, so whatever
    // loop() reads must already be built.
    GameThread() : thread_([this] { loop(); }) {}
    ~GameThread() {
        {
            // The flag changes under the lock, so the thread cannot test it, miss the change and
            // then sleep through the notification.
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        // Waits until loop() has run the jobs still queued. The game thread must not destroy its
        // own GameThread, as a thread cannot join itself.
        thread_.join();
    }
    // The running thread holds this object's address, so a copy would have no thread of its own.
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;

    // Runs the work on the thread and waits for its result.
    template <class Work>
    auto run(Work work) -> decltype(work()) {
        // The task carries the result, or the exception the work threw, over to the waiting
        // caller.
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto result = task.get_future();
        {
            std::lock_guard lock(mutex_);
            // A packaged_task cannot be copied, which std::function demands, so the job refers to
            // it instead. The task stays in this frame while run() waits for the result.
            jobs_.push_back([&task] { task(); });
        }
        wake_.notify_all();
        // Rethrows in the caller what the work threw. Calling run() from the game thread would
        // wait forever, since the new job could not start before the current one ends.
        return result.get();
    }
    // The system's id of the thread.
    pid_t id() {
        // gettid() names the thread that calls it, so the call itself has to run over there.
        return run([] { return gettid(); });
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The condition is tested before sleeping and after each wake-up, so work queued
                // before the wait began is found and a spurious wake-up does no harm.
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                // An empty queue here means stopping_ is set. Jobs still waiting at that point are
                // run first, and the thread ends after them.
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // Runs outside the lock, so other threads can queue work while a long job is under
            // way.
            job();
        }
    }

    // Guards jobs_ and stopping_, the two members that more than one thread touches.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: it starts once the rest is ready
};

// One running game. Everything but the thread is made and destroyed on the thread.
struct Session {
    std::unique_ptr<bmtest::Harness> harness;
    std::unique_ptr<bm::AndroidHost> host;
    // Empty when start() got no script path; otherwise the frame callback reads it, so it has to
    // outlive the engine.
    std::optional<eng::Script> script;
    // Declared last and so destroyed first: the thread is joined before the members its jobs use
    // go away.
    GameThread thread;
};

Session& session(jlong handle) {
    // The handle is the Session's address as start() returned it. It must not be 0, and it is no
    // longer valid once stop() has had it.
    return *reinterpret_cast<Session*>(static_cast<intptr_t>(handle));
}

std::string text(JNIEnv* env, jstring s) {
    // A string that yields no copy becomes the empty string; copyOf() below keeps the two cases
    // apart.
    return bm::copyJavaString(env, s).value_or("");
}

void throwJava(JNIEnv* env, const std::string& why) {
    // ThrowNew only marks the exception as pending and the native code runs on, so the caller has
    // to return right after this. If the class is not found, the error from FindClass is the one
    // Java sees.
    if (jclass failure = env->FindClass("java/lang/IllegalStateException")) {
        env->ThrowNew(failure, why.c_str());
        env->DeleteLocalRef(failure);
    }
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_velto_Brindlemoor_GameDriver_start(JNIEnv* env, jclass,
                                                                    jclass hostClass,
                                                                    jint viewPixels,
                                                                    jstring scriptPath) {
    // A JNIEnv belongs to one thread, so the VM pointer is what goes to the game thread.
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    // A global reference: the local one is good on this thread only.
    auto hostRef = hostClass ? static_cast<jclass>(env->NewGlobalRef(hostClass)) : nullptr;
    std::string error;
    std::optional<eng::Script> script;
    // The script is loaded before the session exists, so a failure has just the global reference
    // to give back. Java sees the exception and not the 0.
    if (scriptPath) {
        script = eng::Script::load(text(env, scriptPath), error);
        if (!script) {
            if (hostRef) env->DeleteGlobalRef(hostRef);
            throwJava(env, error);
            return 0;
        }
    }
    auto* s = new Session;
    s->script = std::move(script);
    // Capturing the locals by reference works because run() does not return before the job is
    // done.
    s->thread.run([&] {
        s->harness =
            std::make_unique<bmtest::Harness>(bmtest::HarnessConfig{.viewPixels = viewPixels});
        eng::Engine& engine = s->harness->engine();
        bm::GameApp& app = s->harness->app();
        if (hostRef) {
            // The host is in place before the launch below, so calls made during the launch
            // already reach it.
            s->host = std::make_unique<bm::AndroidHost>(engine, app.bridge(), vm, hostRef);
            app.bridge().setHost(s->host.get());
        }
        // Copies the pointer s and takes no reference to locals, because the callback goes on
        // running after start() has returned. It is set before the launch so that the script
        // covers the first frames too.
        if (s->script) engine.onFrame = [s] { s->script->apply(s->harness->engine()); };
        app.applicationDidFinishLaunching();
    });
    // The job that used the reference has finished, and start() created it, so it is released
    // here.
    if (hostRef) env->DeleteGlobalRef(hostRef);
    return static_cast<jlong>(reinterpret_cast<intptr_t>(s));
}

JNIEXPORT jclass JNICALL Java_com_velto_Brindlemoor_GameDriver_hostClassByName(JNIEnv* env,
                                                                               jclass) {
    return bm::AndroidHost::findHostClass(env);
}

JNIEXPORT void JNICALL Java_com_velto_Brindlemoor_GameDriver_stop(JNIEnv*, jclass, jlong game) {
    Session* s = &session(game);
    // Torn down on the thread that built them, while that thread still runs.
    s->thread.run([s] {
        // The host goes before the engine, and the bridge forgets it first.
        if (s->host) s->harness->app().bridge().setHost(nullptr);
        s->host.reset();
        s->harness.reset();
    });
    // Joins the game thread, which has no work left, and then frees the script.
    delete s;
}

JNIEXPORT void JNICALL Java_com_velto_Brindlemoor_GameDriver_advance(JNIEnv*, jclass, jlong game,
                                                                     jdouble seconds) {
    Session& s = session(game);
    // Returns when the simulated time has passed, so a test can check the outcome straight away.
    s.thread.run([&] { s.harness->advance(seconds); });
}

JNIEXPORT void JNICALL Java_com_velto_Brindlemoor_GameDriver_frames(JNIEnv*, jclass, jlong game,
                                                                    jint n) {
    Session& s = session(game);
    s.thread.run([&] { s.harness->frames(n); });
}

JNIEXPORT void JNICALL Java_com_velto_Brindlemoor_GameDriver_send(JNIEnv* env, jclass, jlong game,
                                                                  jobjectArray methods) {
    Session& s = session(game);
    std::vector<std::string> names;
    // The names are copied here because env and the array's local references are good on the
    // calling thread only.
    for (jsize i = 0; i < env->GetArrayLength(methods); ++i) {
        auto item = static_cast<jstring>(env->GetObjectArrayElement(methods, i));
        names.push_back(text(env, item));
        // Frees the reference in each round; otherwise a long array would pile them up until the
        // call returns.
        env->DeleteLocalRef(item);
    }
    JavaVM* vm = nullptr;
    env->GetJavaVM(&vm);
    s.thread.run([&] {
        // Attached for the whole job, as a device's game thread is: what one call leaves
        // pending would meet the next.
        bm::ScopedJniEnv attached(vm);
        for (const std::string& name : names) s.harness->game().host.SendMessageWithParams(name);
    });
}

JNIEXPORT jint JNICALL Java_com_velto_Brindlemoor_GameDriver_storeInt(JNIEnv* env, jclass,
                                                                      jlong game, jstring key,
                                                                      jint fallback) {
    Session& s = session(game);
    // The key is copied before the job starts, since env may not be used on the game thread.
    const std::string k = text(env, key);
    return s.thread.run([&] { return s.harness->store().getInt(k, fallback); });
}

JNIEXPORT jboolean JNICALL Java_com_velto_Brindlemoor_GameDriver_storeBool(JNIEnv* env, jclass,
                                                                           jlong game,
                                                                           jstring key) {
    Session& s = session(game);
    const std::string k = text(env, key);
    // A key that is not stored reads as false, so a test cannot tell it from a stored false.
    return s.thread.run([&] { return s.harness->store().getBool(k, false); }) ? JNI_TRUE
                                                                              : JNI_FALSE;
}

JNIEXPORT jfloat JNICALL Java_com_velto_Brindlemoor_GameDriver_scaleY(JNIEnv* env, jclass,
                                                                      jlong game, jstring path) {
    Session& s = session(game);
    const std::string p = text(env, path);
    return s.thread.run([&] {
        const eng::Node* node = s.harness->find(p);
        // NaN marks a path without a node. It equals nothing, itself included, so a test has to
        // ask for it with isNaN.
        return node ? node->scaleY() : NAN;
    });
}

JNIEXPORT jint JNICALL Java_com_velto_Brindlemoor_GameDriver_traceCount(JNIEnv* env, jclass,
                                                                        jlong game, jstring event) {
    Session& s = session(game);
    const std::string e = text(env, event);
    return s.thread.run([&] { return static_cast<jint>(s.harness->trace().find(e).size()); });
}

JNIEXPORT jint JNICALL Java_com_velto_Brindlemoor_GameDriver_pendingTasks(JNIEnv*, jclass,
                                                                          jlong game) {
    Session& s = session(game);
    // Asked on the game thread, so the count is taken between two jobs and not in the middle of
    // one.
    return s.thread.run([&] { return static_cast<jint>(s.harness->engine().tasks().pending()); });
}

JNIEXPORT jobjectArray JNICALL Java_com_velto_Brindlemoor_GameDriver_hostTrace(JNIEnv* env, jclass,
                                                                               jlong game) {
    Session& s = session(game);
    // The lambda returns by value, so this is a copy that later messages do not change.
    const std::vector<std::string> sent = s.thread.run([&] { return s.harness->hostMessages(); });
    jclass stringClass = env->FindClass("java/lang/String");
    // On null an exception is already pending in Java, and returning at once lets it come through.
    // The same holds for the array below.
    if (!stringClass) return nullptr;
    jobjectArray out = env->NewObjectArray(static_cast<jsize>(sent.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (!out) return nullptr;
    for (size_t i = 0; i < sent.size(); ++i) {
        jstring item = bm::newJavaString(env, sent[i]);
        env->SetObjectArrayElement(out, static_cast<jsize>(i), item);
        // Released in each round, as the array now holds the string itself.
        if (item) env->DeleteLocalRef(item);
    }
    return out;
}

JNIEXPORT jlong JNICALL Java_com_velto_Brindlemoor_GameDriver_gameThreadId(JNIEnv*, jclass,
                                                                           jlong game) {
    // Comparable with currentThreadId(): equal numbers mean that the code asking runs on the game
    // thread.
    return session(game).thread.id();
}

JNIEXPORT jlong JNICALL Java_com_velto_Brindlemoor_GameDriver_currentThreadId(JNIEnv*, jclass) {
    return gettid();
}

JNIEXPORT jbyteArray JNICALL Java_com_velto_Brindlemoor_GameDriver_copyOf(JNIEnv* env, jclass,
                                                                          jstring s) {
    const std::optional<std::string> copy = bm::copyJavaString(env, s);
    // No copy gives null, while an empty string gives an array of length 0.
    if (!copy) return nullptr;
    jbyteArray out = env->NewByteArray(static_cast<jsize>(copy->size()));
    if (!out) return nullptr;
    // Hands over the raw bytes of the copy, so a test can check the encoding byte by byte.
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(copy->size()),
                            reinterpret_cast<const jbyte*>(copy->data()));
    return out;
}

JNIEXPORT jstring JNICALL Java_com_velto_Brindlemoor_GameDriver_stringOf(JNIEnv* env, jclass,
                                                                         jbyteArray bytes) {
    const jsize length = env->GetArrayLength(bytes);
    // Sized first, because the next call writes straight into the string's buffer. Zero bytes in
    // the input are kept, since the length comes from the array.
    std::string utf8(static_cast<size_t>(length), '\0');
    env->GetByteArrayRegion(bytes, 0, length, reinterpret_cast<jbyte*>(utf8.data()));
    return bm::newJavaString(env, utf8);
}

}  // extern "C"
