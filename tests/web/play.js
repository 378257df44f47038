// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Plays a timed input script (the headless runner's format: "time command x y", design
// coordinates) in the page with real touch events, stepping the game clock through the test
// hook so that each touch reaches the game in the frame the headless runner gives it.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { repo } from "./browser.js";

const kTimeEpsilon = 1e-6;
const kDesign = { width: 640, height: 960 };

export function parseScript(text) {
  const commands = [];
  for (const raw of text.split("\n")) {
    const line = raw.replace(/#.*/, "").trim();
    if (!line) continue;
    const [time, kind, x, y] = line.split(/\s+/);
    commands.push({ time: Number(time), kind, x: Number(x), y: Number(y) });
  }
  return commands.sort((a, b) => a.time - b.time);
}

// The frame (steps from launch, the first is 1) each command runs in headless, and the frame of
// each tap's lift: a tap holds the commands after it until its finger is up, one frame later.
export function scheduleFrames(commands, dt) {
  let last = 0;
  let lift = false;
  return commands.map((c) => {
    let frame = Math.max(1, Math.ceil((c.time - kTimeEpsilon) / dt - 1e-9), last);
    if (lift && frame === last) frame = last + 1;
    lift = c.kind === "tap";
    last = frame;
    return frame;
  });
}

// The page point (CSS pixels) of a design point (origin bottom left).
async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("canvas").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + (x / kDesign.width) * r.width, y: r.top + ((kDesign.height - y) / kDesign.height) * r.height };
}

// The two ways a child goes back in a browser: the Escape key, and the browser's back button
// (history), which the page hands to the game between frames.
const backBy = {
  escape: (page) => page.keyboard.press("Escape"),
  history: (page) => page.evaluate(() => new Promise((done) => {
    addEventListener("popstate", () => setTimeout(done, 0), { once: true });
    history.back();
  })),
};

// Plays the script and steps on to `untilSeconds`; returns the page's trace records. A "back"
// goes through `options.back` ("escape" or "history").
export async function playInPage(page, scriptText, untilSeconds, options = {}) {
  const cdp = await page.context().newCDPSession(page);
  const dt = await page.evaluate(() => bmTest.frameInterval());
  let frame = Math.round((await page.evaluate(() => bmTest.time())) / dt);
  const stepTo = async (target) => {
    if (target <= frame) return;
    await page.evaluate((s) => bmTest.advance(s), (target - frame) * dt);
    frame = target;
  };
  const touch = async (type, x, y) => {
    const points = type === "touchEnd" ? [] : [{ ...(await pagePoint(page, x, y)), id: 1 }];
    await cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
  };
  const commands = parseScript(scriptText);
  const frames = scheduleFrames(commands, dt);
  for (let i = 0; i < commands.length; ++i) {
    const c = commands[i];
    // Input the page gets now reaches the game at the start of the next step.
    await stepTo(frames[i] - 1);
    if (c.kind === "tap") {
      await touch("touchStart", c.x, c.y);
      await stepTo(frames[i]);
      await touch("touchEnd", c.x, c.y);
    } else if (c.kind === "down") {
      await touch("touchStart", c.x, c.y);
    } else if (c.kind === "move") {
      await touch("touchMove", c.x, c.y);
    } else if (c.kind === "up") {
      await touch("touchEnd", c.x, c.y);
    } else if (c.kind === "back") {
      await backBy[options.back || "escape"](page);
    } else {
      throw new Error(`the page cannot play "${c.kind}"`);
    }
  }
  await stepTo(Math.ceil((untilSeconds - kTimeEpsilon) / dt - 1e-9));
  await cdp.detach();
  return parseTrace(await page.evaluate(() => bmTest.trace()));
}

export function parseTrace(text) {
  return text.split("\n").filter((l) => l.trim()).map((l) => JSON.parse(l));
}

// The native program's trace of the same script, run headless with a fresh data folder and the
// seed the page is given (?seed=1).
export function nativeTrace(scriptPath, untilSeconds, extraArgs = []) {
  const program = process.env.BM_NATIVE || join(repo, "build/app/brindlemoor");
  const dir = mkdtempSync(join(tmpdir(), "bm-native-"));
  try {
    const trace = join(dir, "trace.jsonl");
    execFileSync(program, ["--headless", "--seed", "1", "--script", scriptPath, "--trace", trace,
                           "--data-dir", join(dir, "data"), "--quit-after", String(untilSeconds),
                           ...extraArgs],
                 { stdio: ["ignore", "ignore", "pipe"] });
    return parseTrace(readFileSync(trace, "utf8"));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}
