// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
#include "java_env.h"

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "utf16.h"

namespace bm {

// Bridges C++ and Java for the calling thread: a ScopedJniEnv yields the JNIEnv, and the three
// functions after it use that environment for exceptions and strings. Both string directions pass
// through UTF-16 arrays and leave the conversion, with its checks, to utf16.h. takeJavaException
// gets its text through copyJavaString, and each function clears the Java exceptions it causes, so
// the caller can go on making JNI calls.
static_assert(std::is_same_v<jchar, uint16_t>, "Java chars are UTF-16 code units");

ScopedJniEnv::ScopedJniEnv(JavaVM* vm) : vm_(vm) {
    if (!vm_) return;
    void* env = nullptr;
    const jint state = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (state == JNI_OK) {
        env_ = static_cast<JNIEnv*>(env);
    } else if (state == JNI_EDETACHED) {
#ifdef __ANDROID__
        // Android's jni.h takes a JNIEnv** here, the desktop JDK's a void**.
        JNIEnv* attachedEnv = nullptr;
        if (vm_->AttachCurrentThread(&attachedEnv, nullptr) == JNI_OK) env_ = attachedEnv;
#else
        if (vm_->AttachCurrentThread(&env, nullptr) == JNI_OK) env_ = static_cast<JNIEnv*>(env);
#endif
        // True only when this object did the attaching. A nested scope on the same thread gets
        // JNI_OK and leaves it false, so its end does not detach the thread under the outer scope.
        attached_ = env_ != nullptr;
    }
}

ScopedJniEnv::~ScopedJniEnv() {
    if (attached_) vm_->DetachCurrentThread();
}

std::optional<std::string> takeJavaException(JNIEnv* env) {
    jthrowable thrown = env->ExceptionOccurred();
    if (!thrown) return std::nullopt;
    // Comes before the lookups below, since JNI forbids most calls while an exception is pending.
    env->ExceptionClear();
    std::string text = "an exception";
    // Throwable.toString() may throw in turn; then the plain words stand.
    if (jclass throwable = env->FindClass("java/lang/Throwable")) {
        const jmethodID toString = env->GetMethodID(throwable, "toString", "()Ljava/lang/String;");
        if (toString) {
            auto described = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (!env->ExceptionCheck() && described) {
                if (auto copy = copyJavaString(env, described)) text = std::move(*copy);
            }
            if (described) env->DeleteLocalRef(described);
        }
        env->DeleteLocalRef(throwable);
    }
    // Covers a failed class or method lookup as well as a throwing toString().
    env->ExceptionClear();
    env->DeleteLocalRef(thrown);
    return text;
}

std::optional<std::string> copyJavaString(JNIEnv* env, jstring text) {
    if (!text) return std::nullopt;
    const jsize length = env->GetStringLength(text);
    std::vector<uint16_t> units(static_cast<size_t>(length));
    // GetStringRegion copies: no pinned chars to release, and no modified UTF-8.
    if (length > 0) env->GetStringRegion(text, 0, length, units.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::nullopt;
    }
    return utf16ToUtf8(units);
}

jstring newJavaString(JNIEnv* env, std::string_view text) {
    const std::optional<std::vector<uint16_t>> units = utf8ToUtf16(text);
    // The size is checked before the cast to jsize, a signed type that a larger count would
    // overflow.
    if (!units || units->size() > static_cast<size_t>(std::numeric_limits<jsize>::max()))
        return nullptr;
    const jchar none = 0;  // NewString wants a valid pointer even for no characters
    jstring made =
        env->NewString(units->empty() ? &none : units->data(), static_cast<jsize>(units->size()));
    if (!made || env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return made;
}

}  // namespace bm
