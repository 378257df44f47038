// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
package com.velto.Brindlemoor;

/**
 * The host's end of the game's message bridge. The game calls {@link #RecieveCppMessage} with
 * each of its messages, one serialised JSON object, on the game's thread; the host answers with
 * {@link #CPPNativeCallHandler}, from any thread: the game copies the text and handles it on its
 * own thread at its next frame. Plain Java, so that the desktop tests load it as it is.
 */
public final class AndroidNDKHelper {
    /** Takes the game's messages. Called on the game's thread: hand slow work to another. */
    public interface MessageListener {
        void onMessage(String message);
    }

    private static volatile MessageListener listener;

    // The native side's receiving host, written and read by it only, under this class's lock.
    @SuppressWarnings("unused")
    private static long nativeHost;

    private AndroidNDKHelper() {}

    /** Sets who takes the game's messages; null drops them. */
    public static void setMessageListener(MessageListener newListener) {
        listener = newListener;
    }

    /** Takes one message from the game (the name is the game's, spelling and all). */
    public static void RecieveCppMessage(String message) {
        MessageListener current = listener;
        if (current != null) current.onMessage(message);
    }

    /** Hands one serialised message to the game; any thread. Bad text is dropped by the game. */
    public static native void CPPNativeCallHandler(String message);
}
