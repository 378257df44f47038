// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The few JNI chores the Android host repeats: a JNIEnv for the calling thread (attached for the
// scope when the VM does not know it), a pending Java exception cleared and named, and strings
// copied both ways through UTF-16. Depends on jni.h and utf16.h. It keeps no reference beyond
// the call that made it.
#pragma once

#include <jni.h>

#include <optional>
#include <string>
#include <string_view>

namespace bm {

// A JNIEnv for this thread while the object lives: the thread's own when the VM knows it, else
// the thread is attached now and detached again at the end of the scope.
class ScopedJniEnv {
public:
    explicit ScopedJniEnv(JavaVM* vm);
    ~ScopedJniEnv();
    ScopedJniEnv(const ScopedJniEnv&) = delete;
    ScopedJniEnv& operator=(const ScopedJniEnv&) = delete;

    // The environment, or nullptr when the thread could not be attached.
    JNIEnv* get() const { return env_; }

private:
    JavaVM* vm_;
    JNIEnv* env_ = nullptr;
    bool attached_ = false;
};

// Clears a pending Java exception; returns its text ("java.lang.Error: why"), or nullopt when
// none was pending.
std::optional<std::string> takeJavaException(JNIEnv* env);

// The UTF-8 bytes of a Java string, every character kept (nul included); nullopt, with nothing
// pending, when the reference is null or a surrogate is unpaired.
std::optional<std::string> copyJavaString(JNIEnv* env, jstring text);

// A new local Java string of UTF-8 text; nullptr, with nothing pending, when the text is not
// UTF-8 or the VM has no room for it. The caller deletes the reference.
jstring newJavaString(JNIEnv* env, std::string_view text);

}  // namespace bm
