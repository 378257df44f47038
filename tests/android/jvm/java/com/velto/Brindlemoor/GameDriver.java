// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
package com.velto.Brindlemoor;

/**
 * The headless game for the JVM tests, through the test library: each call runs on the game's
 * own native thread and returns when that thread is done with it. Never call it from a message
 * listener (the game's thread would wait for itself).
 */
final class GameDriver {
    static {
        System.loadLibrary("bm_jvm_host");
    }

    private GameDriver() {}

    /** Launches a game; hostClass null keeps the desktop host, script null plays no input. */
    static native long start(Class<?> hostClass, int viewPixels, String script);
    static native void stop(long game);
    /** The host class as the glue finds it by name on a device. */
    static native Class<?> hostClassByName();

    /** Runs frames until this much simulated time has passed / runs n frames. */
    static native void advance(long game, double seconds);
    static native void frames(long game, int n);

    /** Has the game send messages without parameters, its thread attached to the VM meanwhile. */
    static native void send(long game, String[] methods);

    static native int storeInt(long game, String key, int fallback);
    static native boolean storeBool(long game, String key);
    /** The vertical scale of a node by path from the running scene; NaN when there is none. */
    static native float scaleY(long game, String path);
    /** The number of trace records of an event ("store", "host"). */
    static native int traceCount(long game, String event);
    /** Tasks waiting in the engine's queue for the next frame. */
    static native int pendingTasks(long game);
    /** Every message the game has sent to its host, as the trace keeps them. */
    static native String[] hostTrace(long game);

    /** The system's ids of the game's thread and of the calling thread. */
    static native long gameThreadId(long game);
    static native long currentThreadId();

    /** The glue's UTF-8 copy of a Java string (null when refused), and its Java string of UTF-8. */
    static native byte[] copyOf(String text);
    static native String stringOf(byte[] utf8);
}
