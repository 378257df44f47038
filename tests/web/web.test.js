// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The browser build in Debian's chromium: it loads cleanly and letterboxes, plays a scene with
// real touch events exactly as the headless runner does, keeps settings across a reload, hands
// over the photo as a PNG download and starts offline after a first visit.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, openGame, repo, serve, webDir } from "./browser.js";
import { nativeTrace, playInPage } from "./play.js";

const shots = join(webDir, "..", "web-screens");

// A browser and a server for one test, closed whatever happens.
async function withBrowser(viewport, body, locale = undefined) {
  const server = await serve();
  const browser = await launch(viewport, locale);
  try {
    await body(browser.context, server);
  } finally {
    await browser.close();
    await server.close();
  }
}

test("the page loads with no console error and fits the portrait game into any window", async () => {
  mkdirSync(shots, { recursive: true });
  const cases = [
    { name: "portrait", viewport: { width: 390, height: 844 } },
    { name: "landscape", viewport: { width: 1280, height: 720 } },
    { name: "exact", viewport: { width: 480, height: 720 } },
  ];
  for (const c of cases) {
    await withBrowser(c.viewport, async (context, server) => {
      const { page, errors } = await openGame(context, server.url);
      await page.waitForTimeout(4000);  // the launch screens run on the real clock here
      const fit = await page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        const b = document.getElementById("fullscreen").getBoundingClientRect();
        return { r: { left: r.left, top: r.top, width: r.width, height: r.height, right: r.right, bottom: r.bottom },
                 button: { left: b.left, top: b.top, right: b.right, bottom: b.bottom, shown: b.width > 0 },
                 scrollable: document.scrollingElement.scrollHeight > innerHeight };
      });
      const { width, height } = c.viewport;
      assert.ok(Math.abs(fit.r.width / fit.r.height - 2 / 3) < 0.01, `${c.name}: ratio ${fit.r.width}x${fit.r.height}`);
      assert.ok(Math.abs(Math.max(fit.r.width / width, fit.r.height / height) - 1) < 0.01, `${c.name}: the game fills one side`);
      assert.ok(Math.abs(fit.r.left - (width - fit.r.right)) < 1 && Math.abs(fit.r.top - (height - fit.r.bottom)) < 1,
                `${c.name}: centred`);
      assert.equal(fit.scrollable, false);
      // The fullscreen control lies in a bar where there is one, and is not shown over the game.
      const b = fit.button;
      assert.equal(b.shown, c.name !== "exact", `${c.name}: fullscreen control shown`);
      if (b.shown)
        assert.ok(b.left >= fit.r.right || b.top >= fit.r.bottom, `${c.name}: the control covers the game`);
      await page.screenshot({ path: join(shots, `${c.name}.png`) });
      assert.deepEqual(errors, []);
    });
  }
});

test("the classroom played with touch events gives the headless runner's trace", async () => {
  const script = join(repo, "tests/scripts/classroom_play.txt");
  const until = 40;
  const expected = nativeTrace(script, until);
  // One CSS pixel per design unit: the browser hands touches over in whole pixels.
  await withBrowser({ width: 640, height: 960 }, async (context, server) => {
    const { page, errors } = await openGame(context, server.url + "?test&seed=1");
    const got = await playInPage(page, readFileSync(script, "utf8"), until);
    const strip = (r) => { const { t, ...rest } = r; return JSON.stringify(rest); };
    assert.ok(expected.some((r) => r.event === "scene" && r.name === "GamePlaySceneCleanUp"),
              "the run plays the classroom to its end");
    assert.deepEqual(got.map(strip), expected.map(strip));
    // Live input reaches the game at the start of its frame, before the clock moves on (in a
    // desktop window too), where a script's comes after: from the first touch on, a record may
    // be one step earlier on the trace (times are kept to the millisecond), never later.
    const dt = await page.evaluate(() => bmTest.frameInterval());
    const firstTap = 9.0;
    got.forEach((r, i) => {
      const ahead = expected[i].t - r.t;
      const ok = Math.abs(ahead) < 1e-3 || (expected[i].t >= firstTap && Math.abs(ahead - dt) < 1e-3);
      assert.ok(ok, `${r.event} at ${r.t}, headless at ${expected[i].t}`);
    });
    assert.deepEqual(errors, []);
  });
});

test("Escape and the browser's back button are the game's back key", async () => {
  // On the main menu the back key asks for the way out: the banner goes and touches stop.
  const script = "7.0 back\n";
  const until = 9;
  const dir = mkdtempSync(join(tmpdir(), "bm-back-"));
  const path = join(dir, "back.txt");
  writeFileSync(path, script);
  const expected = nativeTrace(path, until);
  rmSync(dir, { recursive: true, force: true });
  const afterBack = (trace) => trace.filter((r) => r.t > 6.9).map(({ t, ...rest }) => JSON.stringify(rest));
  assert.ok(afterBack(expected).length > 0, "the back key does something on the main menu");
  for (const back of ["escape", "history"]) {
    await withBrowser({ width: 480, height: 720 }, async (context, server) => {
      const { page, errors } = await openGame(context, server.url + "?test");
      const got = await playInPage(page, script, until, { back });
      assert.deepEqual(afterBack(got), afterBack(expected), back);
      assert.equal(await page.evaluate(() => location.href), server.url + "?test", "the page stays");
      assert.deepEqual(errors, []);
    });
  }
});

// The gate's number words of a language, as its catalogue in po/ has them (English: the msgids).
function gateWords(code) {
  const digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"];
  if (code === "en") return digits;
  const po = readFileSync(join(repo, "po", `${code}.po`), "utf8");
  return digits.map((d) => {
    const m = new RegExp(`msgctxt "gate number"\\nmsgid "${d}"\\nmsgstr "([^"]*)"`).exec(po);
    assert.ok(m, `${code}: the word for ${d}`);
    return m[1];
  });
}

test("the grown-ups' gate speaks the browser's language", async () => {
  // The main menu's more-apps button opens the gate, which names its numbers in words. (Its
  // question is drawn from the seed by the C++ library's distribution, which the browser's library
  // draws differently from the desktop's, so the words are checked against the question.)
  const script = "9.0 tap 150 100\n";
  for (const [locale, code] of [["de-DE", "de"], ["pl-PL", "pl"], ["ja-JP", "en"]]) {
    await withBrowser({ width: 480, height: 720 }, async (context, server) => {
      const { page, errors } = await openGame(context, server.url + "?test&seed=1");
      const gates = (await playInPage(page, script, 11)).filter((r) => r.event === "gate");
      assert.equal(gates.length, 1, `${locale}: the tap opens the gate`);
      const words = gateWords(code);
      const expected = [...gates[0].question].map((d) => words[Number(d)]).join(" ");
      assert.equal(gates[0].words, expected, locale);
      assert.deepEqual(errors, []);
    }, locale);
  }
});

async function storedSettings(page) {
  return page.evaluate(() => {
    try {
      return JSON.parse(FS.readFile("/data/settings.json", { encoding: "utf8" }));
    } catch {
      return {};
    }
  });
}

test("the sound setting survives a reload", async () => {
  await withBrowser({ width: 480, height: 720 }, async (context, server) => {
    const { page } = await openGame(context, server.url + "?test");
    // The sound button on the main menu, where it is drawn.
    await playInPage(page, "9.0 tap 60 253\n", 10);
    const before = await storedSettings(page);
    assert.equal(before.soundState, false, JSON.stringify(before));
    await page.waitForFunction(() => bmTest.synced() > 0);
    await page.reload();
    await page.waitForFunction(() => window.bmReady === true);
    assert.equal((await storedSettings(page)).soundState, false);
    // What the page restored from IndexedDB, before the game's first step: the launch then sets
    // its own defaults over it, as it does on the desktop.
  });
});

function checkPng(bytes) {
  assert.deepEqual([...bytes.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  assert.equal(bytes.subarray(12, 16).toString("latin1"), "IHDR");
  const width = bytes.readUInt32BE(16);
  const height = bytes.readUInt32BE(20);
  assert.equal(bytes.subarray(bytes.length - 8, bytes.length - 4).toString("latin1"), "IEND");
  return { width, height };
}

test("the photo arrives as a download that is a PNG of the game's view", async () => {
  await withBrowser({ width: 480, height: 720 }, async (context, server) => {
    const { page } = await openGame(context, server.url + "?test");
    const script = readFileSync(join(repo, "tests/scripts/dressup_play.txt"), "utf8")
      .split("\n").filter((l) => !/^\s*(\d+(\.\d+)?)/.test(l) || Number(l.trim().split(/\s+/)[0]) <= 38.0)
      .join("\n");
    const download = page.waitForEvent("download", { timeout: 60000 });
    const trace = await playInPage(page, script, 39);
    assert.ok(trace.some((r) => r.event === "host" && r.message.includes("savePhoto")), "the game asked for it");
    const file = await (await download).path();
    const { width, height } = checkPng(readFileSync(file));
    assert.equal(width * 3, height * 2, `${width}x${height}`);
    // It is kept in the data folder too.
    const kept = await page.evaluate(() => FS.stat("/data/GalleryImageName.png").size);
    assert.ok(kept > 0);
  });
});

test("with the network cut after the first visit, a reload still starts the game", async () => {
  await withBrowser({ width: 480, height: 720 }, async (context, server) => {
    const { page } = await openGame(context, server.url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      // The worker stores every file at install; wait until the last is there (a minute at
      // most: a worker that never stores it fails the test instead of holding the run).
      for (let tries = 0; ; ++tries) {
        const cache = await caches.open("brindlemoor-v1");
        if (await cache.match("brindlemoor.data")) break;
        if (tries === 300) throw new Error("the offline worker never stored brindlemoor.data");
        await new Promise((r) => setTimeout(r, 200));
      }
    });
    await server.close();
    await context.setOffline(true);
    await page.reload();
    await page.waitForFunction(() => window.bmReady === true, null, { timeout: 60000 });
    const drawn = await page.evaluate(() => document.getElementById("loading").classList.contains("done"));
    assert.equal(drawn, true);
  });
});
