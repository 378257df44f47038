// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
package com.velto.Brindlemoor;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * The Android host's glue on a desktop JVM: the game, headless, talks to AndroidNDKHelper as it
 * would on a device. Its messages arrive byte for byte as the desktop host sees them, on the
 * game's thread; a banner report from another Java thread is handled at the game's next frame;
 * bad texts change nothing and crash nothing. Run with -Xcheck:jni.
 */
public final class JvmHostTest {
    private static final String SHOW_AD = "{\"calling_method_name\":\"showAd\"}";
    private static final String HIDE_AD = "{\"calling_method_name\":\"hideAd\"}";
    private static final String BANNER_WITH_REPORT =
            "{\"calling_method_name\":\"loadAdMobBanner\",\"calling_method_params\":{\"bundleid\":\"loadADMob\"}}";
    private static final String INTERSTITIAL_REQUEST =
            "{\"calling_method_name\":\"requestAdMobInterstitial\",\"calling_method_params\":{\"bundleid\":\"loadADMob\"}}";
    private static final int MIB = 1 << 20;

    /** One message as the listener got it, with the thread it came on. */
    private record Received(String message, long threadId, Thread thread) {}

    private static final List<Received> received = new ArrayList<>();

    private static String banner(String bundleid) {
        return "{\"calling_method_name\":\"returnFromBanner\",\"calling_method_params\":{\"bundleid\":\""
                + bundleid + "\"}}";
    }

    private static void check(boolean ok, String what) {
        if (!ok) throw new AssertionError(what);
    }

    private static void listenAndRecord() {
        synchronized (received) {
            received.clear();
        }
        AndroidNDKHelper.setMessageListener(message -> {
            synchronized (received) {
                received.add(new Received(message, GameDriver.currentThreadId(), Thread.currentThread()));
            }
        });
    }

    private static List<Received> receivedSoFar() {
        synchronized (received) {
            return new ArrayList<>(received);
        }
    }

    /** Calls the native handler once per text from a thread of its own, and waits for it. */
    private static void sendFromAnotherThread(String... texts) throws InterruptedException {
        Thread sender = new Thread(() -> {
            for (String text : texts) AndroidNDKHelper.CPPNativeCallHandler(text);
        }, "host-ui");
        sender.start();
        sender.join();
    }

    static void messagesArriveByteForByteAsTheDesktopHostSeesThem() {
        String script = System.getProperty("bm.script");
        check(script != null, "-Dbm.script names the play");
        long desktop = GameDriver.start(null, 0, script);
        GameDriver.advance(desktop, 38.5);
        String[] expected = GameDriver.hostTrace(desktop);
        GameDriver.stop(desktop);

        listenAndRecord();
        Class<?> hostClass = GameDriver.hostClassByName();
        check(hostClass == AndroidNDKHelper.class, "the glue finds AndroidNDKHelper by its name");
        long game = GameDriver.start(hostClass, 0, script);
        GameDriver.advance(game, 38.5);
        long gameThread = GameDriver.gameThreadId(game);
        String[] traced = GameDriver.hostTrace(game);
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);

        List<Received> got = receivedSoFar();
        List<String> expectedList = Arrays.asList(expected);
        check(expectedList.contains(SHOW_AD) && expectedList.contains(BANNER_WITH_REPORT)
                        && expectedList.contains(INTERSTITIAL_REQUEST),
                "the play sends plain and parameterised messages: " + expectedList);
        check(got.size() == expected.length,
                "got " + got.size() + " messages, the desktop host saw " + expected.length);
        for (int i = 0; i < expected.length; ++i) {
            byte[] want = expected[i].getBytes(StandardCharsets.UTF_8);
            byte[] have = got.get(i).message().getBytes(StandardCharsets.UTF_8);
            check(Arrays.equals(have, want), "message " + i + ": " + got.get(i).message()
                    + " instead of " + expected[i]);
            check(got.get(i).threadId() == gameThread, "message " + i + " came on the game's thread");
            check(got.get(i).thread() != Thread.currentThread(), "not on the test's thread");
        }
        check(Arrays.equals(traced, expected), "the Android host traces what it sends");
        System.out.println("  " + expected.length + " messages alike");
    }

    static void aBannerReportFromAnotherThreadIsTakenAtTheNextFrame() throws InterruptedException {
        long plain = GameDriver.start(AndroidNDKHelper.class, 1200, null);
        GameDriver.advance(plain, 0.4);
        float unshrunk = GameDriver.scaleY(plain, "Splash");
        GameDriver.stop(plain);
        check(unshrunk == 1.0f, "without a report the loading screen keeps its size: " + unshrunk);

        listenAndRecord();
        long game = GameDriver.start(AndroidNDKHelper.class, 1200, null);
        GameDriver.advance(game, 0.1);
        int sentBefore = receivedSoFar().size();
        sendFromAnotherThread(banner("120"));
        // Copied and queued, but not handled on the sender's thread.
        check(GameDriver.pendingTasks(game) == 1, "the report waits in the game's queue");
        check(GameDriver.storeInt(game, "adData", -1) == 0, "adData untouched before the frame");
        check(!GameDriver.storeBool(game, "scaleY"), "scaleY untouched before the frame");
        check(receivedSoFar().size() == sentBefore, "nothing sent before the frame");

        GameDriver.frames(game, 1);
        check(GameDriver.storeInt(game, "adData", -1) == 120, "adData 120 after the next frame");
        check(GameDriver.storeBool(game, "scaleY"), "scaleY true after the next frame");
        List<Received> got = receivedSoFar();
        check(got.size() == sentBefore + 1 && got.get(sentBefore).message().equals(HIDE_AD),
                "the report hides the banner: " + got);
        check(got.get(sentBefore).threadId() == GameDriver.gameThreadId(game),
                "hideAd is sent from the game's thread");

        GameDriver.advance(game, 0.3);  // the loading screen enters and shrinks for the banner
        float shrunk = GameDriver.scaleY(game, "Splash");
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);
        check(shrunk == 0.9f, "the loading screen shrinks to 0.9: " + shrunk);
    }

    static void reportsFromManyThreadsWhileTheGameRunsAreAllHandled() throws InterruptedException {
        listenAndRecord();
        long game = GameDriver.start(AndroidNDKHelper.class, 1200, null);
        GameDriver.advance(game, 0.1);
        final int threads = 4;
        final int each = 50;
        List<Thread> senders = new ArrayList<>();
        for (int t = 0; t < threads; ++t) {
            final int first = t * each + 1;
            senders.add(new Thread(() -> {
                for (int i = 0; i < each; ++i)
                    AndroidNDKHelper.CPPNativeCallHandler(banner(Integer.toString(first + i)));
            }));
        }
        for (Thread sender : senders) sender.start();
        GameDriver.advance(game, 1.0);  // the game runs frames while they send
        for (Thread sender : senders) sender.join();
        GameDriver.frames(game, 1);
        long hidden = receivedSoFar().stream().filter(r -> r.message().equals(HIDE_AD)).count();
        int banner = GameDriver.storeInt(game, "adData", -1);
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);
        check(hidden == threads * each, "every report was handled once: " + hidden);
        check(banner >= 1 && banner <= threads * each, "adData is one of the reports: " + banner);
    }

    static void badTextsChangeNothingAndCrashNothing() throws InterruptedException {
        listenAndRecord();
        long game = GameDriver.start(AndroidNDKHelper.class, 1200, null);
        GameDriver.advance(game, 12.0);  // the main menu, idle
        int stores = GameDriver.traceCount(game, "store");
        int sent = GameDriver.traceCount(game, "host");
        GameDriver.frames(game, 1);
        check(GameDriver.traceCount(game, "store") == stores
                        && GameDriver.traceCount(game, "host") == sent,
                "the main menu is quiet, so any change would be the texts'");

        String notUtf8 = new String(new byte[] {(byte) 0xff, (byte) 0xfe, 'x'}, StandardCharsets.UTF_8);
        String[] queued = {
            "",
            "not json",
            "{\"calling_method_name\":\"returnFromBanner\",",
            banner("120") + "\u0000 trailing",  // whole only when the nul is kept
            banner("12\u00000"),
            notUtf8,
            "x".repeat(MIB),
            banner("9".repeat(MIB)),  // a 1 MiB banner does not fit the view
            "{\"calling_method_name\":\"" + "a".repeat(MIB) + "\"}",
            banner(" ".repeat(MIB) + "-40"),
        };
        String[] refused = {banner("120\ud800"), banner("\udc00120"), null};
        sendFromAnotherThread(queued);
        sendFromAnotherThread(refused);
        check(GameDriver.pendingTasks(game) == queued.length,
                "the whole strings are queued, the broken ones are not: "
                        + GameDriver.pendingTasks(game));
        GameDriver.frames(game, 2);
        check(GameDriver.pendingTasks(game) == 0, "every text was handled");
        check(GameDriver.traceCount(game, "store") == stores, "no store write");
        check(GameDriver.traceCount(game, "host") == sent, "no message to the host");
        check(GameDriver.storeInt(game, "adData", -1) == 0 && !GameDriver.storeBool(game, "scaleY"),
                "no banner taken");

        // The game plays on and still takes a good report.
        sendFromAnotherThread(banner("96"));
        GameDriver.advance(game, 2.0);
        check(GameDriver.storeInt(game, "adData", -1) == 96, "a good report after the bad ones");
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);
    }

    static void javaStringsCrossTheGlueExactly() {
        String[] texts = {
            "", "abc", "a\u0000b", "Zo\u00eb \ud83d\ude8c", "\uffff", "end \udbff\udfff",
            "\ud83d\ude8c".repeat(MIB / 2),
        };
        for (String text : texts) {
            byte[] utf8 = text.getBytes(StandardCharsets.UTF_8);
            check(Arrays.equals(GameDriver.copyOf(text), utf8), "copied exactly: " + text.length());
            check(text.equals(GameDriver.stringOf(utf8)), "made exactly: " + text.length());
        }
        check(GameDriver.copyOf("a\ud800") == null && GameDriver.copyOf("\udc00") == null,
                "unpaired surrogates are refused");
        byte[][] notUtf8 = {
            {(byte) 0xc0, (byte) 0x80},  // Java's modified nul
            {(byte) 0xed, (byte) 0xa0, (byte) 0xbd, (byte) 0xed, (byte) 0xba, (byte) 0x8c},
            {(byte) 0xff},
        };
        for (byte[] bytes : notUtf8)
            check(GameDriver.stringOf(bytes) == null, "not UTF-8: refused");
    }

    static void aListenerThatThrowsLosesOnlyThatMessage() {
        List<String> got = new ArrayList<>();
        AndroidNDKHelper.setMessageListener(message -> {
            if (message.contains("first")) throw new IllegalStateException("listener failed");
            synchronized (got) {
                got.add(message);
            }
        });
        long game = GameDriver.start(AndroidNDKHelper.class, 0, null);
        GameDriver.send(game, new String[] {"first", "second"});
        GameDriver.advance(game, 1.0);
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);
        synchronized (got) {
            check(got.contains("{\"calling_method_name\":\"second\"}")
                            && got.stream().noneMatch(m -> m.contains("first")),
                    "the next message still arrives: " + got);
        }
    }

    static void aHostClassWithoutTheEndpointsDropsMessages() throws InterruptedException {
        listenAndRecord();
        long game = GameDriver.start(GameDriver.class, 1200, null);
        GameDriver.advance(game, 1.0);
        check(GameDriver.traceCount(game, "host") > 0, "the game sent its messages");
        check(receivedSoFar().isEmpty(), "none reached AndroidNDKHelper");
        sendFromAnotherThread(banner("120"));  // nobody is AndroidNDKHelper's receiver
        check(GameDriver.pendingTasks(game) == 0, "no game takes it");
        GameDriver.advance(game, 1.0);
        check(GameDriver.storeInt(game, "adData", -1) == 0, "no banner taken");
        GameDriver.stop(game);
        AndroidNDKHelper.setMessageListener(null);
    }

    private interface Check {
        void run() throws Exception;
    }

    public static void main(String[] args) throws Exception {
        Object[][] checks = {
            {"messagesArriveByteForByteAsTheDesktopHostSeesThem",
                    (Check) JvmHostTest::messagesArriveByteForByteAsTheDesktopHostSeesThem},
            {"aBannerReportFromAnotherThreadIsTakenAtTheNextFrame",
                    (Check) JvmHostTest::aBannerReportFromAnotherThreadIsTakenAtTheNextFrame},
            {"reportsFromManyThreadsWhileTheGameRunsAreAllHandled",
                    (Check) JvmHostTest::reportsFromManyThreadsWhileTheGameRunsAreAllHandled},
            {"badTextsChangeNothingAndCrashNothing",
                    (Check) JvmHostTest::badTextsChangeNothingAndCrashNothing},
            {"javaStringsCrossTheGlueExactly", (Check) JvmHostTest::javaStringsCrossTheGlueExactly},
            {"aListenerThatThrowsLosesOnlyThatMessage",
                    (Check) JvmHostTest::aListenerThatThrowsLosesOnlyThatMessage},
            {"aHostClassWithoutTheEndpointsDropsMessages",
                    (Check) JvmHostTest::aHostClassWithoutTheEndpointsDropsMessages},
        };
        for (Object[] c : checks) {
            ((Check) c[1]).run();
            System.out.println("ok " + c[0]);
        }
    }
}
