// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// The page around the game: the loading bar, the data folder kept in IndexedDB, the photo as a
// download, sound after the first touch, the back button and Escape as the game's back key, the
// fullscreen control and the offline worker. Loaded before brindlemoor.js, which reads Module.
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const bar = document.getElementById("loading-bar");
  const loading = document.getElementById("loading");
  const canvas = document.getElementById("canvas");
  const fullscreen = document.getElementById("fullscreen");

  let syncing = false;
  let syncAgain = false;
  let engine = 0;

  function showProgress(fraction) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    bar.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
  }

  // Copies /data to IndexedDB; a write during a copy is copied once more after it.
  function syncData() {
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.warn("WEB: could not keep the game's data: " + err);
      if (syncAgain) {
        syncAgain = false;
        syncData();
      } else {
        Module.bmSynced = (Module.bmSynced || 0) + 1;
      }
    });
  }

  function offerDownload(name, bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/png" }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    syncData();  // the photo stays in the data folder too
  }

  // Browsers start sound only from a gesture: the first touch, click or key resumes it.
  function resumeSound() {
    const sdl = Module.SDL2;
    if (sdl && sdl.audioContext && sdl.audioContext.state !== "running") sdl.audioContext.resume();
  }
  for (const type of ["pointerdown", "touchstart", "keydown", "mousedown"])
    window.addEventListener(type, resumeSound, { capture: true, passive: true });

  // Nothing on the page scrolls, zooms or pulls to refresh; the game gets every touch.
  for (const type of ["touchmove", "gesturestart", "wheel"])
    document.addEventListener(type, (e) => e.preventDefault(), { passive: false });
  document.addEventListener("contextmenu", (e) => e.preventDefault());

  // The browser's back button is the game's back key; the page stays where it is.
  function armBack() {
    history.pushState({ brindlemoor: true }, "");
  }
  window.addEventListener("popstate", () => {
    if (engine) Module._bm_back(engine);
    armBack();
  });

  // The control sits in a black bar beside or below the game, so it never covers a button of
  // the game; a window with no bar wide enough shows none (an installed app is fullscreen).
  function placeFullscreen() {
    const r = canvas.getBoundingClientRect();
    const room = window.innerWidth - r.right >= 52 || window.innerHeight - r.bottom >= 52;
    fullscreen.classList.toggle("hidden", !room || !document.fullscreenEnabled);
  }
  window.addEventListener("resize", placeFullscreen);
  placeFullscreen();

  function toggleFullscreen() {
    const stage = document.getElementById("stage");
    if (document.fullscreenElement) document.exitFullscreen();
    else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
  }
  fullscreen.addEventListener("click", (e) => {
    e.stopPropagation();
    toggleFullscreen();
    canvas.focus();
  });

  window.Module = {
    canvas: canvas,
    bmHeld: params.has("test"),
    bmFrameTimes: params.has("bench") ? [] : null,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    setStatus: (text) => {
      // "Downloading data... (done/total)" while the content arrives.
      const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
      if (m && Number(m[2]) > 0) showProgress(0.9 * Number(m[1]) / Number(m[2]));
    },
    preRun: [() => {
      // ?renderer=NAME picks SDL's renderer (the engine's BM_RENDERER), for comparisons.
      if (params.get("renderer")) ENV.BM_RENDERER = params.get("renderer");
      // The data folder comes back from IndexedDB before the game reads its settings.
      FS.mkdir("/data");
      FS.mount(IDBFS, {}, "/data");
      addRunDependency("brindlemoor-data");
      FS.syncfs(true, (err) => {
        if (err) console.warn("WEB: could not read the game's data: " + err);
        removeRunDependency("brindlemoor-data");
      });
    }],
    bmSyncData: syncData,
    bmOfferDownload: offerDownload,
    bmStarted: (enginePointer, held) => {
      engine = enginePointer;
      showProgress(1);
      loading.classList.add("done");
      armBack();
      canvas.focus();
      if (held) {
        // The test hook: the clock moves only when a test steps it.
        window.bmTest = {
          // Runs this many seconds of game time; resolves when they have run.
          advance: (seconds) => new Promise((resolve) => {
            Module.bmTestStepDone = resolve;
            Module.bmTestStep(seconds);
          }),
          time: () => Module._bm_time(engine),
          frameInterval: () => Module._bm_frame_interval(engine),
          trace: () => FS.readFile("/tmp/trace.jsonl", { encoding: "utf8" }),
          synced: () => Module.bmSynced || 0,
          frameTimes: () => Module.bmFrameTimes,
        };
      }
      window.bmReady = true;
    },
  };

  if ("serviceWorker" in navigator && !params.has("nosw")) {
    navigator.serviceWorker.register("sw.js").catch((err) => console.warn("WEB: no offline copy: " + err));
  }
})();
