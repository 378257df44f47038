// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
package com.velto.Brindlemoor;

import android.content.res.AssetManager;
import android.os.Bundle;
import android.util.Log;

import org.libsdl.app.SDLActivity;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.charset.StandardCharsets;

/**
 * The game's one activity: SDL's surface, with the game's native library. The engine reads its
 * content as files, so the content packed in the assets is copied out to the app's own folder
 * once per version before the game starts.
 */
public class BrindlemoorActivity extends SDLActivity {
    private static final String TAG = "Brindlemoor";
    private static final String CONTENT = "content";

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        unpackContent();
        // The ads and the gallery are the host's: its services take the game's messages here
        // and answer through AndroidNDKHelper.CPPNativeCallHandler (e.g. "returnFromBanner").
        AndroidNDKHelper.setMessageListener(message -> Log.i(TAG, "game: " + message));
        super.onCreate(savedInstanceState);
    }

    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "SDL2_image", "SDL2_mixer", "SDL2_ttf", "main"};
    }

    @Override
    protected String[] getArguments() {
        return new String[] {contentDir().getPath(), getFilesDir().getPath()};
    }

    private File contentDir() {
        return new File(getFilesDir(), CONTENT);
    }

    private void unpackContent() {
        File stamp = new File(getFilesDir(), CONTENT + ".version");
        String want = Integer.toString(BuildConfig.VERSION_CODE);
        if (want.equals(readSmallFile(stamp))) return;
        try {
            copyAssets(getAssets(), CONTENT, contentDir());
            writeSmallFile(stamp, want);
        } catch (IOException e) {
            Log.e(TAG, "CONTENT: cannot unpack the content: " + e);
        }
    }

    private static void copyAssets(AssetManager assets, String path, File target)
            throws IOException {
        String[] children = assets.list(path);
        if (children == null || children.length == 0) {
            target.getParentFile().mkdirs();
            try (InputStream in = assets.open(path);
                 OutputStream out = new FileOutputStream(target)) {
                copy(in, out);
            }
            return;
        }
        target.mkdirs();
        for (String child : children)
            copyAssets(assets, path + "/" + child, new File(target, child));
    }

    private static void copy(InputStream in, OutputStream out) throws IOException {
        byte[] buffer = new byte[64 * 1024];
        for (int n; (n = in.read(buffer)) > 0; ) out.write(buffer, 0, n);
    }

    private static String readSmallFile(File file) {
        try (InputStream in = new FileInputStream(file)) {
            ByteArrayOutputStream bytes = new ByteArrayOutputStream();
            copy(in, bytes);
            return bytes.toString("UTF-8");
        } catch (IOException e) {
            return null;
        }
    }

    private static void writeSmallFile(File file, String text) throws IOException {
        try (OutputStream out = new FileOutputStream(file)) {
            out.write(text.getBytes(StandardCharsets.UTF_8));
        }
    }
}
