#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""Builds one game sound from its recipe: content/sounds/<name>.json -> <out>/<name>.mp3.

    build_sounds.py RECIPE.json OUT.mp3

A recipe is a small JSON object (every member but "layers" is optional):

    {
      "about":  "what it should sound like (for people; not read)",
      "kind":   "effect" | "voice" | "music"          [effect]
      "tempo":  beats per minute for note lengths      [60: a beat is one second]
      "length": seconds of the result (trim or pad)    [as long as the layers]
      "loop":   "crossfade" | "periodic"               [none]
      "crossfade": seconds, for "crossfade" loops      [0.08]
      "fx":     "sox effects on the mix",
      "layers": [ layer, ... ]
    }

Each layer is one of
    {"synth": "sox synth arguments", ...}             e.g. "0.08 sine 1800-1100"
    {"notes": "C6:0.1 E6:0.1 r:0.05 C6+E6+G6:0.3", "tone": "sine", ...}
    {"say": "Welcome!", "voice": "en-us+f4", "rate": 120, "pitch": 70, ...}
with, on any layer:
    "at":   start time in seconds (silence before)    [0]
    "gain": dB                                        [0]
    "fx":   "sox effects on this layer"
    "pan":  -1 (left) .. 1 (right); music is stereo   [0]
Note layers also take
    "attack":  seconds of each note's fade-in         [0.005]
    "release": part of each note (0..1) fading out    [0.3]
    "shape":   sox fade shape (q, h, t, l, p)         [l]
    "partials": [[ratio, dB], ...]: one copy of the line per partial, e.g. a bell
                [[1, 0], [2, -8], [3, -14]]           [[[1, 0]]]
Notes are "NAME:BEATS", NAME a pitch (C4, F#5, Bb3), a chord of pitches joined by "+",
or "r" (a rest); a "|" between notes is a bar line for the reader. Note starts fall on whole
samples, so a line of N beats lasts exactly N beats.

Loops: "crossfade" renders length + crossfade seconds and folds the tail over the head (for
noise beds such as fire); "periodic" treats the mix as one period and runs the "fx" over two
periods, keeping the second, so reverb tails wrap round (for the music). Loops get no edge fades.

Every sound is peak-normalised (effects and voices -3 dBFS; music -9 dBFS, which puts its RMS
about 6 dB under the effects' typical RMS), encoded by lame (mono; music joint stereo, both with
the gapless tag that lets a loop play without a gap), then decoded and checked: effects under
0.6 s, voice lines under 3 s, music 30 to 60 s, peaks near the target. sox runs in repeatable
mode (-R), so noise and dither are the same on every build, and any clipping is an error.
"""
import json
import math
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sound_list import measure  # noqa: E402  (the same measure as the sound list)

RATE = 44100
HEADROOM = ["vol", 0.125]  # -18 dB after every synth and voice, so no filter or mix clips
BITS = 24  # intermediate files
KINDS = {
    # kind: (peak target dBFS, shortest s, longest s, channels, lame options)
    "effect": (-3.0, 0.02, 0.6, 1, ["-V", "4", "-m", "m"]),
    "voice": (-3.0, 0.3, 3.0, 1, ["-V", "4", "-m", "m"]),
    "music": (-9.0, 30.0, 60.0, 2, ["-V", "4", "-m", "j"]),
}
PEAK_TOLERANCE = 0.6  # dB around the target after mp3 encoding
EDGE_FADE = "fade q 0.004 -0 0.008"  # no click at either end
NOTE_RE = re.compile(r"^([A-Ga-g])([#b]?)(-?\d)$")
SEMITONE = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


class RecipeError(Exception):
    pass


def frequency(name):
    """Hz of a pitch name such as A4 (440), C#5 or Bb3."""
    m = NOTE_RE.match(name)
    if not m:
        raise RecipeError(f"bad pitch {name!r}")
    semis = SEMITONE[m.group(1).upper()] + {"#": 1, "b": -1, "": 0}[m.group(2)]
    semis += (int(m.group(3)) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def sox(args, tmp):
    cmd = ["sox", "-R", "-V2"] + [str(a) for a in args]
    r = subprocess.run(cmd, cwd=tmp, capture_output=True, text=True)
    # sox reports some failures (an effect cut short) and clipping only as messages.
    bad = [line for line in r.stderr.splitlines() if " FAIL " in line or "clipped" in line]
    if r.returncode != 0 or bad:
        raise RecipeError("sox: " + " ".join(cmd[3:14]) + " ...: " +
                          "; ".join(bad or [r.stderr.strip()]))


def samples(path):
    r = subprocess.run(["soxi", "-s", path], capture_output=True, text=True, check=True)
    return int(r.stdout.strip())


def split_fx(text):
    return shlex.split(text) if text else []


def parse_notes(text, seconds_per_beat):
    """[(start sample, length in samples, [Hz...] or [] for a rest)] of a note line."""
    out, beat = [], 0.0
    for token in text.split():
        if token == "|":  # a bar line, for the reader
            continue
        if ":" not in token:
            raise RecipeError(f"note {token!r} has no length (NAME:BEATS)")
        name, length = token.rsplit(":", 1)
        try:
            beats = float(length)
        except ValueError:
            raise RecipeError(f"note {token!r}: bad length") from None
        if beats <= 0:
            raise RecipeError(f"note {token!r}: length must be positive")
        start = round(beat * seconds_per_beat * RATE)
        beat += beats
        end = round(beat * seconds_per_beat * RATE)
        pitches = [] if name == "r" else [frequency(p) for p in name.split("+")]
        out.append((start, end - start, pitches))
    if not out:
        raise RecipeError("empty note line")
    return out


def note_chain(notes, tone, ratio, attack, release, shape):
    """sox effect chains (joined by ':') that play a note line, one chain per note."""
    args = []
    for i, (_, n, pitches) in enumerate(notes):
        if i:
            args.append(":")
        if not pitches:
            args += ["synth", f"{n}s", "sine", 0, "vol", 0]  # a rest
            continue
        args += ["synth", f"{n}s"]
        for k, hz in enumerate(pitches):
            args += [tone] + (["mix"] if k else []) + [f"{hz * ratio:.3f}"]
        secs = n / RATE
        fade_in = min(attack, secs / 2)
        fade_out = max(min(release * secs, secs - fade_in), 0.002)
        args += HEADROOM + ["fade", shape, f"{fade_in:.4f}", f"{n}s", f"{fade_out:.4f}"]
    return args


def render_layer(index, layer, recipe, tmp):
    """Renders one layer to a mono wav in tmp; returns its file name."""
    out = f"layer{index}.wav"
    fx = split_fx(layer.get("fx", ""))
    if "synth" in layer:
        sox(["-r", RATE, "-c", 1, "-n", "-b", BITS, out, "synth"] + split_fx(layer["synth"])
            + HEADROOM + fx, tmp)
    elif "notes" in layer:
        spb = 60.0 / float(recipe.get("tempo", 60))
        notes = parse_notes(layer["notes"], spb)
        partials = layer.get("partials", [[1, 0]])
        parts = []
        for k, (ratio, db) in enumerate(partials):
            part = f"layer{index}_p{k}.wav"
            sox(["-r", RATE, "-c", 1, "-n", "-b", BITS, part]
                + note_chain(notes, layer.get("tone", "sine"), float(ratio),
                             float(layer.get("attack", 0.005)), float(layer.get("release", 0.3)),
                             layer.get("shape", "l")), tmp)
            parts.append(["-v", f"{10 ** (db / 20):.4f}", part])
        if len(parts) == 1:
            sox(parts[0] + [out] + fx, tmp)
        else:
            sox(["-m"] + [a for p in parts for a in p] + [out] + fx, tmp)
    elif "say" in layer:
        raw = f"layer{index}_voice.wav"
        r = subprocess.run(["espeak-ng", "-v", layer.get("voice", "en-us+f4"),
                            "-s", str(layer.get("rate", 120)), "-p", str(layer.get("pitch", 70)),
                            "-a", "120", "-w", os.path.join(tmp, raw), layer["say"]],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise RecipeError("espeak-ng failed: " + r.stderr.strip())
        # Trim espeak's silences at both ends, then bring it to our rate.
        sox([raw, "-r", RATE, "-b", BITS, out] + HEADROOM + ["silence", 1, 0.005, "-63d",
             "reverse", "silence", 1, 0.005, "-63d", "reverse", "rate", "-v", RATE] + fx, tmp)
    else:
        raise RecipeError(f"layer {index} has no synth, notes or say")
    at = float(layer.get("at", 0))
    if at > 0:
        shifted = f"layer{index}_at.wav"
        sox([out, shifted, "pad", f"{at:.4f}"], tmp)
        out = shifted
    return out


def pan_args(pan):
    """remix gains placing a mono layer between left (-1) and right (1) at equal power."""
    a = (max(-1.0, min(1.0, pan)) + 1) * math.pi / 4
    return ["remix", f"1v{math.cos(a) * math.sqrt(2):.4f}", f"1v{math.sin(a) * math.sqrt(2):.4f}"]


def build(recipe, out_mp3, tmp):
    kind = recipe.get("kind", "effect")
    if kind not in KINDS:
        raise RecipeError(f"unknown kind {kind!r}")
    target, shortest, longest, channels, lame_opts = KINDS[kind]
    layers = recipe.get("layers")
    if not layers:
        raise RecipeError("no layers")

    inputs = []
    for i, layer in enumerate(layers):
        wav = render_layer(i, layer, recipe, tmp)
        if channels == 2:
            st = f"layer{i}_st.wav"
            sox([wav, st] + pan_args(float(layer.get("pan", 0))), tmp)
            wav = st
        inputs += ["-v", f"{10 ** (float(layer.get('gain', 0)) / 20):.4f}", wav]
    mix = "mix.wav"
    sox((["-m"] if len(layers) > 1 else []) + inputs + ["-b", BITS, mix], tmp)

    loop = recipe.get("loop")
    length = recipe.get("length")
    fx = split_fx(recipe.get("fx", ""))
    shaped = "shaped.wav"
    if loop == "periodic":
        period = round(float(length) * RATE) if length else samples(os.path.join(tmp, mix))
        sox([mix, "one.wav", "trim", 0, f"{period}s", "pad", 0, f"{period}s", "trim", 0,
             f"{period}s"], tmp)
        sox(["one.wav", "one.wav", "two.wav"] + fx, tmp)
        sox(["two.wav", shaped, "trim", f"{period}s", f"{period}s"], tmp)
    elif loop == "crossfade":
        if not length:
            raise RecipeError("a crossfade loop needs a length")
        period = round(float(length) * RATE)
        xf = round(float(recipe.get("crossfade", 0.08)) * RATE)
        if not 0 < xf < period:
            raise RecipeError("crossfade must be shorter than the length")
        sox([mix, "long.wav"] + fx + ["pad", 0, f"{period + xf}s", "trim", 0,
                                      f"{period + xf}s"], tmp)
        sox(["long.wav", "head.wav", "trim", 0, f"{xf}s", "fade", "q", f"{xf}s"], tmp)
        sox(["long.wav", "tail.wav", "trim", f"{period}s", f"{xf}s", "fade", "q", 0, f"{xf}s",
             f"{xf}s"], tmp)
        sox(["long.wav", "body.wav", "trim", f"{xf}s", f"{period - xf}s"], tmp)
        sox(["-m", "-v", 1, "head.wav", "-v", 1, "tail.wav", "seam.wav"], tmp)
        sox(["seam.wav", "body.wav", shaped], tmp)
    elif loop is None:
        trim = ["pad", 0, float(length), "trim", 0, float(length)] if length else []
        sox([mix, "plain.wav"] + fx + trim, tmp)
        # A separate pass: fade's "-0" (the end) is measured on its input, not after padding.
        sox(["plain.wav", shaped] + split_fx(EDGE_FADE), tmp)
    else:
        raise RecipeError(f"unknown loop {loop!r}")

    # Normalise, encode, and measure the encoded file as the game will hear it; the encoder
    # moves peaks a little, so a few more passes correct by what they measured.
    final, mp3 = os.path.join(tmp, "final.wav"), os.path.join(tmp, "out.mp3")
    level, best = target, None
    for _ in range(5):
        sox([shaped, "-b", 16, "-c", channels, final, "gain", "-n", f"{level:.2f}"], tmp)
        r = subprocess.run(["lame", "--quiet", "--noreplaygain"] + lame_opts + [final, mp3],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise RecipeError("lame failed: " + r.stderr.strip())
        seconds, peak, _ = measure(mp3)
        if best is None or abs(peak - target) < abs(best[1] - target):
            best = (seconds, peak)
            shutil.copyfile(mp3, mp3 + ".best")
        if abs(peak - target) < 0.15:
            break
        level += 0.7 * (target - peak)  # damped: on noise the encoder's peak jumps about
    seconds, peak = best
    mp3 += ".best"
    faults = []
    if not shortest <= seconds <= longest:
        faults.append(f"lasts {seconds:.3f} s; a {kind} must last {shortest} to {longest} s")
    if abs(peak - target) > PEAK_TOLERANCE:
        faults.append(f"peaks at {peak:.2f} dBFS; a {kind} should peak near {target:g}")
    if faults:
        raise RecipeError("; ".join(faults))
    os.makedirs(os.path.dirname(os.path.abspath(out_mp3)), exist_ok=True)
    shutil.copyfile(mp3, out_mp3 + ".part")
    os.replace(out_mp3 + ".part", out_mp3)  # never a half-written sound


def main(argv):
    if len(argv) != 3:
        print(__doc__.split("\n\n")[1].strip(), file=sys.stderr)
        return 2
    recipe_path, out_mp3 = argv[1], argv[2]
    try:
        with open(recipe_path, encoding="utf-8") as f:
            recipe = json.load(f)
        with tempfile.TemporaryDirectory(prefix="bm-sound-") as tmp:
            build(recipe, out_mp3, tmp)
    except (OSError, ValueError, RecipeError) as e:
        print(f"SOUND: {recipe_path}: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
