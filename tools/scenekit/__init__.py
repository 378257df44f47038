# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""scenekit: the library our content generators are written on (Python 3 standard library).

Depends on content/palette.json and, for measuring pictures, rsvg-convert; previews run the
built game. It draws and writes content; it never edits built files or renders a scene itself.

Modules:
    generator a generator's preamble: its name, the design page, the picture writer that signs
              with its name, its scripts and its command line (--out, --preview)
    content   paths, palette colours, the output root and the one scene-file writer
    svg       path text, the pen (clips, shades, blur), three-stroke limbs, picture documents,
              a y-up page for scene-space drawing
    shapes    shapes in the game's style: blobs, clouds, stars, drops, foam, mud, glasses
    png       reading rsvg-convert's PNGs and measuring a picture's ink
    kit       bone kits: parts, bones, measuring, the skeleton scene file and its names
    cast      the cast: Kid1, Kid2, the teacher, their timelines and their copies per scene
    nodes     node builders for scene files
    timeline  key collection with holds, animations and the timeline member
    motion    the highlight pulse of a target, a throw along an arc
    layout    tap targets on screen, clear of the frame's buttons and of each other
    names     the names file: what a scene file offers the game's code
    pose      timeline values at a frame (checks, previews)
    preview   pictures of content drawn by the game itself (headless screenshots)
"""
