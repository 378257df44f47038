// SPDX-FileCopyrightText: The Brindlemoor School Trip authors
// SPDX-License-Identifier: MIT
// Emscripten's helpers that Debian's SDL2 calls from its own JavaScript (sound resuming on a
// gesture, calls back into the program); linked in through webKeepSdlGlue, which main calls.
mergeInto(LibraryManager.library, {
  webKeepSdlGlue__deps: ["$autoResumeAudioContext", "$dynCall"],
  webKeepSdlGlue: function () {},
});
