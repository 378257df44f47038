// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The browser build's goals, measured in Debian's headless chromium: the download (gzip -9 of
// every file the page fetches), the first frame from opening the page with a cold cache, and
// the p99 frame work of every scene of the whole trip played by touch (tests/scripts/trip_play.txt).
// Run it with bench/web_bench.sh after building build-web (./run-web or ./run-tests).
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { launch, openGame, repo, serve, webDir } from "../tests/web/browser.js";
import { playInPage, parseScript } from "../tests/web/play.js";

const goals = { downloadMB: 12, firstFrameMs: 3000, p99Ms: 16.7 };
let failed = false;
const report = (ok, line) => {
  if (!ok) failed = true;
  console.log(`${ok ? "ok  " : "MISS"} ${line}`);
};

// The download: what the page and its worker fetch, compressed as a server would send it.
let raw = 0;
let packed = 0;
for (const name of readdirSync(webDir)) {
  const file = join(webDir, name);
  if (!statSync(file).isFile()) continue;
  const bytes = readFileSync(file);
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  packed += gz;
  console.log(`  ${name.padEnd(24)} ${(bytes.length / 1e6).toFixed(2).padStart(6)} MB, gzip ${(gz / 1e6).toFixed(2).padStart(6)} MB`);
}
report(packed / 1e6 <= goals.downloadMB,
       `download ${(packed / 1e6).toFixed(2)} MB compressed (${(raw / 1e6).toFixed(2)} MB raw), goal ${goals.downloadMB} MB`);

// The first frame, each time in a new profile (nothing cached), from the start of navigation.
const firsts = [];
for (let i = 0; i < 3; ++i) {
  const server = await serve();
  const browser = await launch({ width: 480, height: 720 });
  try {
    const { page } = await openGame(browser.context, server.url + "?nosw");
    await page.waitForFunction(() => Module.bmFirstFrame > 0);
    firsts.push(await page.evaluate(() => Module.bmFirstFrame));
  } finally {
    await browser.close();
    await server.close();
  }
}
report(Math.max(...firsts) <= goals.firstFrameMs,
       `first frame ${firsts.map((t) => t.toFixed(0)).join(", ")} ms (cold cache), goal ${goals.firstFrameMs} ms`);

// Every scene of the trip: each stepped frame's work (update and drawing to the canvas).
const script = readFileSync(join(repo, "tests/scripts/trip_play.txt"), "utf8");
const commands = parseScript(script);
const until = commands[commands.length - 1].time + 5;
const server = await serve();
const browser = await launch({ width: 640, height: 960 });
try {
  const { page } = await openGame(browser.context, server.url + "?test&bench&nosw");
  const trace = await playInPage(page, script, until);
  const times = await page.evaluate(() => bmTest.frameTimes());
  const scenes = trace.filter((r) => r.event === "scene");
  const byScene = new Map();
  for (const [t, ms] of times) {
    let name = scenes[0].name;
    for (const s of scenes) if (s.t <= t + 1e-6) name = s.name;
    if (!byScene.has(name)) byScene.set(name, []);
    byScene.get(name).push({ t, ms });
  }
  for (const [name, list] of byScene) {
    list.sort((a, b) => a.ms - b.ms);
    const p99 = list[Math.min(list.length - 1, Math.floor(list.length * 0.99))].ms;
    const median = list[Math.floor(list.length / 2)].ms;
    const worst = list[list.length - 1];
    report(p99 <= goals.p99Ms, `${name.padEnd(32)} ${String(list.length).padStart(6)} frames, median ${median.toFixed(2)} ms, p99 ${p99.toFixed(2)} ms, max ${worst.ms.toFixed(2)} ms at ${worst.t.toFixed(3)} s`);
  }
} finally {
  await browser.close();
  await server.close();
}
process.exit(failed ? 1 : 0);
