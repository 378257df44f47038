// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The engine's HTTP client in the browser (fetch in curl's place): a whole body, an error
// status, a body over the limit, a server too slow for the time limit and a scheme refused,
// each ending as the desktop client ends it (tests/engine/http_test.cpp).
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { launch, serve, webDir } from "./browser.js";

test("the fetch-backed client: body, status, size limit, time limit and scheme", async () => {
  const timers = [];
  const server = await serve({
    root: join(webDir, "..", "web-probe"),
    routes: {
      "/ok": (req, res) => res.writeHead(200, { "Content-Type": "text/plain" }).end("x".repeat(1000)),
      "/missing": (req, res) => res.writeHead(404).end("no such thing"),
      "/big": (req, res) => res.writeHead(200).end("y".repeat(5000)),
      "/slow": (req, res) => timers.push(setTimeout(() => res.writeHead(200).end("late"), 3000)),
    },
  });
  const browser = await launch();
  try {
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    const cases = [
      { path: "ok", maxBody: 4096, timeout: 5, ok: true, status: 200, error: "", bodyBytes: 1000 },
      { path: "missing", maxBody: 4096, timeout: 5, ok: false, status: 404, error: "HTTP status 404", bodyBytes: 0 },
      { path: "big", maxBody: 1000, timeout: 5, ok: false, status: 200, error: "body larger than 1000 bytes", bodyBytes: 0 },
      { path: "slow", maxBody: 4096, timeout: 0.5, ok: false, status: 0, error: /^timed out/, bodyBytes: 0 },
    ];
    const url = (p) => `${server.url}${p}`;
    const query = cases.map((c) => `r=${encodeURIComponent(`${url(c.path)},${c.maxBody},${c.timeout}`)}`)
      .concat([`r=${encodeURIComponent("ftp://127.0.0.1/x,4096,5")}`]).join("&");
    await page.goto(`${server.url}?${query}`);
    await page.waitForFunction(() => Module.bmProbeDone === true, null, { timeout: 20000 });
    const answers = await page.evaluate(() => Module.bmAnswers);
    assert.equal(answers.length, cases.length + 1);
    for (const c of cases) {
      const a = answers.find((x) => x.tag === url(c.path));
      assert.ok(a, c.path);
      assert.equal(a.ok, c.ok, c.path);
      assert.equal(a.status, c.status, c.path);
      if (c.error instanceof RegExp) assert.match(a.error, c.error, c.path);
      else assert.equal(a.error, c.error, c.path);
      assert.equal(a.bodyBytes, c.bodyBytes, c.path);
    }
    const refused = answers.find((x) => x.tag.startsWith("ftp:"));
    assert.equal(refused.ok, false);
    assert.equal(refused.error, "scheme not allowed (only http and https)");
  } finally {
    timers.forEach(clearTimeout);
    await browser.close();
    await server.close();
  }
});
