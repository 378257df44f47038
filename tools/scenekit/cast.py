# SPDX-FileCopyrightText: The Brindlemoor School Trip authors
# SPDX-License-Identifier: MIT
"""The cast: girl 1 ("Kid1"), girl 2 ("Kid2") and the teacher as bone kits, their timelines
(Breathing, Blink, Wave) and the copies the scenes embed.

Depends on kit, svg, shapes, timeline and the palette. Each kit is drawn here once; a scene
gets its copy from COPIES (same parts and pictures, its own file and timeline). Every part or
bone a scene addresses says so with uses={scene: properties its code drives}, and the names
files are made from that, so each name is written once.
"""
import math

from .content import C
from .kit import Bone, Kit, Part, measure
from .shapes import blob_d, bubble, cloud_d, drop, foam, mud, pimple, round_glasses, smudge, star_d
from .svg import ellipse_d, limb, num, path_map, rect_d
from .timeline import Timeline


# The scenes that address parts of a kit (uses={...}); KIT: every copy carries it for them.
KIT, SPA, CAMPING, DRESS_UP = "kit", "spa", "camping", "dress-up"
DRESSED = {DRESS_UP: ("picture", "visible")}   # the dress-up swaps the picture and shows it
RUBBED = {SPA: ("opacity",)}                   # the spa fades the layer in or out
SHOWN = {SPA: ("visible",)}                    # the spa shows or hides the part


# ---------------------------------------------------------------------------------------------
# Faces shared by the cast

def eyes_open(eyes, rx, ry, pr, glint):
    out = ""
    for x, y in eyes:
        out += (f'<ellipse cx="{num(x)}" cy="{num(y)}" rx="{num(rx)}" ry="{num(ry)}" fill="{C("white")}"/>'
                f'<ellipse cx="{num(x + pr * 0.2)}" cy="{num(y + pr * 0.3)}" rx="{num(pr)}" ry="{num(pr * 1.2)}" '
                f'fill="{C("pupil")}" stroke="none"/>'
                f'<circle cx="{num(x - pr * 0.2)}" cy="{num(y - pr * 0.3)}" r="{num(glint)}" fill="{C("white")}" stroke="none"/>')
    return out


def eyes_half(pen, eyes, rx, ry, pr, glint, skin):
    """Lids half down: the eye, then the skin-coloured lid clipped to it, then the lid's edge."""
    out = ""
    for x, y in eyes:
        e = ellipse_d(x, y, rx, ry)
        cid = pen.clip(e)
        out += (f'<path d="{e}" fill="{C("white")}"/>'
                f'<ellipse cx="{num(x + pr * 0.2)}" cy="{num(y + pr * 0.5)}" rx="{num(pr)}" ry="{num(pr * 1.2)}" '
                f'fill="{C("pupil")}" stroke="none"/>'
                f'<path clip-path="url(#{cid})" d="M{num(x - rx - 4)} {num(y - ry - 4)} H{num(x + rx + 4)} '
                f'V{num(y + 1)} Q{num(x)} {num(y + 5)} {num(x - rx - 4)} {num(y + 1)} Z" fill="{skin}" stroke="none"/>'
                f'<path d="{e}"/>'
                f'<path d="M{num(x - rx)} {num(y + 1)} Q{num(x)} {num(y + 5)} {num(x + rx)} {num(y + 1)}"/>')
    return out


def eyes_closed(eyes, rx):
    return "".join(f'<path d="M{num(x - rx + 1)} {num(y)} Q{num(x)} {num(y + rx * 0.75)} {num(x + rx - 1)} {num(y)}" '
                   f'stroke-width="5"/>' for x, y in eyes)


def eyes_part(eyes, rx, ry, pr, glint, skin):
    """The eyes, with half-closed and closed variants on the same canvas (Blink swaps them)."""
    return Part("eyes", lambda pen: eyes_open(eyes, rx, ry, pr, glint),
                variants={"eyesHalf": lambda pen: eyes_half(pen, eyes, rx, ry, pr, glint, skin),
                          "eyesClosed": lambda pen: eyes_closed(eyes, rx)})


# ---------------------------------------------------------------------------------------------
# The girls: 220 x 520, soles at y 512. Same body as the reference drawings; the kits differ in
# skin, hair, clothes and the scene-specific overlays their scenes address.

KID_HEAD = (110, 104, 74, 70)
KID_EYES = [(80, 116), (140, 116)]
KID_SHOE = {"R": "M70 512 H104 Q112 512 112 504 Q112 478 88 478 Q62 478 62 504 Q62 512 70 512 Z",
            "L": "M116 512 H150 Q158 512 158 504 Q158 478 132 478 Q108 478 108 504 Q108 512 116 512 Z"}
KID_SLEEVE = {"R": "M47 198 Q47 182 64 182 Q81 182 81 198 L83 232 Q64 240 45 232 Z",
              "L": "M139 198 Q139 182 156 182 Q173 182 173 198 L175 232 Q156 240 137 232 Z"}
KID_TOP = ("M96 182 Q110 202 124 182 L146 185 Q160 187 162 204 L168 314 Q168 322 160 322 H60 "
           "Q52 322 52 314 L58 204 Q60 187 74 185 Z")
KID_SKIRT = "M62 296 H158 L178 384 Q180 394 170 394 H50 Q40 394 42 384 Z"
KID_LEG_X = {"R": 91, "L": 129}
KID_HIP, KID_KNEE, KID_ANKLE = 372, 440, 486
KID_SHOULDER = {"R": (64, 198), "L": (156, 198)}
KID_HAND = {"R": (64 - 114 * math.sin(math.radians(8)), 198 + 114 * math.cos(math.radians(8))),
            "L": (156 + 114 * math.sin(math.radians(8)), 198 + 114 * math.cos(math.radians(8)))}


def shadow_part(cx, cy, rx):
    return Part("shadow", lambda pen: f'<ellipse cx="{cx}" cy="{cy}" rx="{rx}" ry="9" fill="{C("outline")}" '
                                      f'fill-opacity="0.22" stroke="none"/>')


def leg_parts(side, x, hip, knee, ankle, width, skin, shade):
    """Thigh (butt end at the knee, drawn over the shin) and shin (round ends, turns under it)."""
    thigh = Part(f"{'Right' if side == 'R' else 'Left'}Leg1",
                 lambda pen: limb(x, hip - 14, x, knee, width, skin, shade, cap="butt", shade_w=9))
    shin = Part(f"{'Right' if side == 'R' else 'Left'}Leg2",
                lambda pen: limb(x, knee, x, ankle, width, skin, shade, shade_w=9))
    return thigh, shin


def shoe_part(name, d, sole, colour, shade, glint, uses=None):
    def body(pen):
        return (pen.shaded(d, colour, shade, f"M0 {num(sole - 12)} H260 V{num(sole + 4)} H0 Z")
                + f'<circle cx="{num(glint[0])}" cy="{num(glint[1])}" r="4" fill="{C("white")}" stroke="none"/>')
    return Part(name, body, uses=uses)


def kid_arm(side, skin, shade, sleeve, sleeve_shade, uses):
    px, py = KID_SHOULDER[side]
    rot = 8 if side == "R" else -8

    def body(pen):
        s = pen.shaded(KID_SLEEVE[side], sleeve, sleeve_shade, rect_d(px + 6, 176, 22, 66))
        return (f'<g transform="rotate({rot} {px} {py})">'
                + limb(px, py, px, 306, 24, skin, shade, shade_w=8)
                + f'<circle cx="{px}" cy="312" r="15" fill="{skin}"/>' + s + "</g>")
    return Part(f"{'Right' if side == 'R' else 'Left'}Sholder", body, uses=uses)


def kid_head(skin, shade, cheeks, ears):
    cx, cy, rx, ry = KID_HEAD
    head = ellipse_d(cx, cy, rx, ry)

    def body(pen):
        out = "".join(f'<circle cx="{x}" cy="116" r="13" fill="{skin}"/>' for x in ((38, 182) if ears else ()))
        crescent = f"M20 20 H200 V190 H20 Z {ellipse_d(cx - 10, cy - 6, rx, ry)}"
        cid = pen.clip(head)
        out += (f'<path d="{head}" fill="{skin}"/>'
                f'<path clip-path="url(#{cid})" fill-rule="evenodd" fill="{shade}" stroke="none" d="{crescent}"/>'
                f'<path d="{head}"/>'
                f'<path d="M105 132 Q110 136 115 132" stroke="{shade}"/>')
        out += "".join(f'<ellipse cx="{x}" cy="{y}" rx="12" ry="7" fill="{C("pink")}" fill-opacity="0.8" stroke="none"/>'
                       for x, y in cheeks)
        return out
    return Part("head", body)


def kid_mouth():
    return Part("mouth", lambda pen: f'<path d="M98 145 Q110 148 122 145 Q120 160 110 160 Q100 160 98 145 Z" '
                                     f'fill="{C("mouth")}"/>')


def kid_brows(colour, uses):
    return [Part("eyeBro", lambda pen: f'<path d="M68 90 Q80 83 92 89" stroke="{colour}" stroke-width="5"/>',
                 uses=uses),
            Part("eyeBro_1", lambda pen: f'<path d="M128 89 Q140 83 152 90" stroke="{colour}" stroke-width="5"/>',
                 uses=uses)]


def kid_bag(colour, shade):
    def body(pen):
        strap = limb(72, 190, 126, 298, 8, shade, shade, shade_w=4)
        bag = rect_d(108, 292, 56, 46, 12)
        flap = "M108 306 Q108 292 122 292 H150 Q164 292 164 306 V316 Q136 330 108 316 Z"
        return (strap + pen.shaded(bag, colour, shade, rect_d(150, 280, 30, 70))
                + f'<path d="{flap}" fill="{shade}"/>'
                + f'<circle cx="136" cy="320" r="6" fill="{C("white")}"/>')
    return Part("Bag", body, visible=False, uses=DRESSED)


def kid_cap(colour, shade, top):
    """A sun cap seen from the front: crown over the hair, brim in front, a button on top."""
    def body(pen):
        crown = f"M30 {top + 62} C30 {top - 6} 190 {top - 6} 190 {top + 62} Z"
        brim = (f"M22 {top + 60} Q110 {top + 44} 198 {top + 60} Q204 {top + 74} 188 {top + 78} "
                f"Q110 {top + 64} 32 {top + 78} Q16 {top + 74} 22 {top + 60} Z")
        return (pen.shaded(crown, colour, shade, rect_d(150, top - 20, 60, 100))
                + f'<path d="M110 {top + 8} V{top + 56}"/>'
                + f'<path d="M52 {top + 44} Q60 {top + 26} 78 {top + 18}" stroke="{C("white")}" stroke-width="5"/>'
                + f'<path d="{brim}" fill="{shade}"/>'
                + f'<circle cx="110" cy="{top + 6}" r="7" fill="{colour}"/>')
    return Part("cap", body, visible=False, uses=DRESSED)


# The camping's fishing stick, held in the right hand and reaching out to the viewer's left
# over the water: the butt, the tip, and where the fish hangs on its line (kit px).
ROD_BUTT, ROD_TIP, HOOK = (62, 326), (-64, 168), (-64, 292)


def stick_bone(sticks, fish, fish_colour):
    """Where a held prop goes (the right hand): the camping's fishing stick (the rod and its
    line, which the scene shows and hides) and the fish on the line (hidden when landed and
    bobbed by the code; the camping copies fade it in as it bites). Hidden in the kit."""
    x, y = KID_HAND["R"]
    (bx, by), (tx, ty), (hx, hy) = ROD_BUTT, ROD_TIP, HOOK

    def rod(pen):
        return (limb(bx, by, tx, ty, 12, C("wood"), C("woodShade"))
                + f'<circle cx="{bx - 16}" cy="{by - 20}" r="9" fill="{C("grey")}"/>'
                + f'<circle cx="{bx - 16}" cy="{by - 20}" r="3" fill="{C("greyLight")}" stroke="none"/>')

    def line(pen):
        return f'<path d="M{tx} {ty} Q{tx - 6} {(ty + hy) / 2} {hx} {hy}"/>'

    def hooked(pen):   # hanging by its mouth: head up, tail down, a fin to the side
        body = ellipse_d(hx, hy + 30, 15, 26)
        tail = f"M{hx} {hy + 50} L{hx - 16} {hy + 72} Q{hx} {hy + 64} {hx + 16} {hy + 72} Z"
        fin = f"M{hx + 13} {hy + 30} Q{hx + 28} {hy + 34} {hx + 12} {hy + 44} Z"
        return (f'<path d="{tail}" fill="{C(fish_colour + "Shade")}"/>'
                + pen.shaded(body, C(fish_colour), C(fish_colour + "Shade"), rect_d(hx + 5, hy, 20, 60))
                + f'<path d="{fin}" fill="{C(fish_colour + "Shade")}"/>'
                + f'<circle cx="{hx - 5}" cy="{hy + 16}" r="4" fill="{C("white")}"/>'
                + f'<circle cx="{hx - 5}" cy="{hy + 16}" r="2" fill="{C("pupil")}" stroke="none"/>'
                + f'<path d="M{hx - 8} {hy + 30} Q{hx - 6} {hy + 22} {hx - 1} {hy + 20}" stroke="{C("white")}"/>'
                + f'<path d="M{hx} {hy} V{hy + 6}"/>')
    rod_name, line_name = sticks
    return Bone("StickBone", (round(x), round(y)), [
        Part(rod_name, rod, visible=False, uses={CAMPING: ("visible",)}),
        Part(line_name, line, visible=False, uses={CAMPING: ("visible",)}),
        Part(fish, hooked, visible=False, uses={CAMPING: ("visible", "position")}),
    ], uses={CAMPING: ()})


def kid_legs(side, skin, shade, shoe, shoe_shade, feet_name, shoe_bone_name):
    """A leg on its bones down to the shoe (the dress-up changes the left shoe and, with it,
    the right one's picture)."""
    x = KID_LEG_X[side]
    thigh, shin = leg_parts(side, x, KID_HIP, KID_KNEE, KID_ANKLE, 26, skin, shade)
    s = "Right" if side == "R" else "Left"
    glint = (78, 490) if side == "R" else (122, 490)
    shoe_p = shoe_part(f"{s}Shoe", KID_SHOE[side], 512, shoe, shoe_shade, glint,
                       DRESSED if side == "L" else {DRESS_UP: ("picture",)})
    return Bone(f"{s}Leg1Bone", (x, KID_HIP), [
        Bone(f"{s}Leg2Bone", (x, KID_KNEE), [
            shin,
            Bone(feet_name, (x, KID_ANKLE), [Bone(shoe_bone_name, (x, KID_ANKLE), [shoe_p])]),
        ]),
        thigh,
    ])


def kid_legs_bone(skin, shade, shoe, right, left):
    """Both legs on the hip bone; shoe a palette colour with a shade; right and left the names
    of the feet and shoe bones (the girls' kits spell them differently, as the scenes do)."""
    c, cs = C(shoe), C(shoe + "Shade")
    return Bone("LegsBone", (110, KID_HIP), [kid_legs("R", skin, shade, c, cs, *right),
                                             kid_legs("L", skin, shade, c, cs, *left)])


def kid_neck(shade):
    return Part("neck", lambda pen: f'<path d="{rect_d(97, 146, 26, 50)}" fill="{shade}"/>')


def kid1():
    skin, shade = C("kid1Skin"), C("kid1SkinShade")
    hair, sheen = C("kid1Hair"), C("kid1HairSheen")

    def shirt(pen):
        return (pen.shaded(KID_TOP, C("red"), C("redShade"), rect_d(148, 180, 30, 150))
                + f'<path d="{star_d(110, 252, 19, 9)}" fill="{C("sun")}"/>')

    def skirt(pen):
        return pen.shaded(KID_SKIRT, C("teal"), C("tealShade"), "M150 296 L190 296 L190 392 L160 392 Z")

    def hair_back(pen):  # the two pigtails, behind the head
        return (f'<path d="M42 64 C20 58 6 74 5 98 C4 120 6 140 10 156 Q15 144 21 164 Q25 150 33 158 '
                f'Q30 120 46 88 Z" fill="{hair}"/>'
                f'<path d="M178 64 C200 58 214 74 215 98 C216 120 214 140 210 156 Q205 144 199 164 '
                f'Q195 150 187 158 Q190 120 174 88 Z" fill="{hair}"/>'
                f'<path d="M18 86 Q12 104 14 128" stroke="{sheen}" stroke-width="5"/>')

    def hair_front(pen):
        return (f'<path d="M30 118 C22 50 66 22 110 22 C154 22 198 50 190 118 C184 84 166 62 140 56 '
                f'C118 74 76 76 40 98 Z" fill="{hair}"/>'
                f'<path d="M56 58 Q70 40 96 34" stroke="{sheen}" stroke-width="6"/>'
                f'<circle cx="40" cy="74" r="10" fill="{C("pink")}"/>'
                f'<circle cx="180" cy="74" r="10" fill="{C("pink")}"/>')

    def rough_hair(pen):  # tangles: loops and frizzy tufts standing out of the hair
        strands = ["M44 52 q-16 -20 2 -28 q16 -4 8 16 q-6 10 -16 -2",
                   "M84 28 q-4 -22 14 -20 q14 4 0 16 q-10 6 -8 -12",
                   "M132 26 q6 -20 22 -10 q10 10 -6 16 q-12 2 -4 -16",
                   "M172 50 q20 -14 26 4 q2 16 -14 8 q-10 -8 6 -16",
                   "M20 96 l-14 -6 l10 -6 l-12 -10 l14 -2",
                   "M200 96 l14 -6 l-10 -6 l12 -10 l-14 -2",
                   "M66 62 q10 -14 22 -4 q8 8 -4 10", "M122 60 q12 -10 20 2 q4 10 -8 8"]
        d = " ".join(strands)
        return f'<path d="{d}" stroke-width="13"/><path d="{d}" stroke="{hair}" stroke-width="5"/>'

    def dust_1(pen):  # a dry leaf and two dust specks on the left of the hair
        leaf = "M48 46 Q60 22 84 30 Q78 54 48 46 Z"
        return (pen.shaded(leaf, C("orange"), C("orangeShade"), "M48 46 L84 30 L90 60 Z")
                + '<path d="M52 44 Q66 38 80 32"/>'
                + f'<circle cx="92" cy="50" r="5" fill="{C("greyLight")}"/>'
                + f'<circle cx="68" cy="62" r="4" fill="{C("greyLight")}"/>')

    def dust_2(pen):  # a dust clump with a twig on the right
        clump = blob_d(150, 46, [13, 10, 14, 9, 12, 10, 13], 0.3)
        twig = "M128 30 L176 22 M160 25 L168 14"
        return (f'<path d="{twig}" stroke-width="13"/><path d="{twig}" stroke="{C("wood")}" stroke-width="5"/>'
                + pen.shaded(clump, C("greyLight"), C("grey"), "M150 46 H180 V70 H150 Z")
                + f'<circle cx="172" cy="60" r="4" fill="{C("greyLight")}"/>')

    def hair_soap(pen):
        return foam(pen, 110, 52, 84, 38, 13, [(30, 92, 9), (196, 90, 8), (70, 18, 7), (150, 14, 9), (18, 64, 6)])

    def skin_mark(x, y, r):
        return lambda pen: mud(pen, x, y, r)

    def drops(pen):
        return "".join(drop(x, y, s) for x, y, s in
                       [(62, 50, 1), (100, 34, 0.9), (146, 40, 1.05), (180, 76, 0.9), (28, 112, 0.85),
                        (194, 118, 0.95), (120, 58, 0.8)])

    root = Bone("CentrBone", (110, 512), [
        shadow_part(110, 512, 62),
        kid_legs_bone(skin, shade, "purple", ("RightFeetBone", "RightShoe"), ("LeftFeetBone", "LeftShoeBone")),
        Bone("BodyBone", (110, 320), [
            kid_neck(shade),
            Bone("ShirtBone", (110, 250), [Part("shirt", shirt, uses=DRESSED)]),
            Part("skirt", skirt),
            Bone("StripBone", (72, 190), [Bone("BagBone", (136, 300), [kid_bag(C("sun"), C("sunShade"))])]),
            stick_bone(["FishStick", "FishStick1"], "Fish1", "orange"),
            # The dress-up gives the arms the sleeves of a new shirt.
            Bone("RightSholderBone", KID_SHOULDER["R"],
                 [kid_arm("R", skin, shade, C("red"), C("redShade"), {DRESS_UP: ("picture",)})]),
            Bone("LeftSholderBone", KID_SHOULDER["L"],
                 [kid_arm("L", skin, shade, C("red"), C("redShade"), {DRESS_UP: ("picture",)})]),
        ]),
        Bone("FaceBone", (110, 170), [
            Bone("HairsBackBone", (110, 104), [Part("hairBack", hair_back)]),
            kid_head(skin, shade, [(60, 140), (160, 140)], ears=True),
            # The spa rubs the three mud marks away, soaps, showers, dries and combs the hair.
            Part("skin_0", skin_mark(158, 144, 13), opacity=0, uses=RUBBED),
            Part("skin_1", skin_mark(112, 126, 10), opacity=0, uses=RUBBED),
            Part("skin", skin_mark(62, 150, 12), opacity=0, uses=RUBBED),
            eyes_part(KID_EYES, 15, 18, 10, 4, skin),
            kid_mouth(),
            Bone("HairsBone", (110, 60), [
                Part("hair", hair_front),
                Part("RoughHair", rough_hair, opacity=0, uses=RUBBED),
                Part("dust_1", dust_1, visible=False, uses=SHOWN),
                Part("dust_2", dust_2, visible=False, uses=SHOWN),
                Part("HairSoap", hair_soap, opacity=0, uses=RUBBED),
                kid_cap(C("sun"), C("sunShade"), 14),
            ]),
            Part("drops", drops, opacity=0, uses=RUBBED),
            # The spa takes the eyebrows off one by one.
            Bone("EyeBrosBone", (110, 86), kid_brows(hair, SHOWN) + [
                Part("glasses", lambda pen: round_glasses(KID_EYES, 23, C("purple")),
                     visible=False, uses=DRESSED)]),
        ]),
    ])
    return Kit("Kid1", (220, 520), (110, 512), root, kid_timeline,
               "girl 1: black pigtails, warm light-brown skin, red top with a star, teal skirt")


def kid2():
    skin, shade = C("kid2Skin"), C("kid2SkinShade")
    hair, hshade = C("kid2Hair"), C("kid2HairShade")

    def dress(pen):
        collar = ("M110 193 Q100 208 86 202 Q78 194 84 184 Q98 190 110 193 Z "
                  "M110 193 Q120 208 134 202 Q142 194 136 184 Q122 190 110 193 Z")
        return (pen.shaded(KID_TOP, C("blue"), C("blueShade"), rect_d(148, 180, 30, 150))
                + pen.shaded(KID_SKIRT, C("pink"), C("pinkShade"), "M150 296 L190 296 L190 392 L160 392 Z")
                + f'<path d="M46 368 H174" stroke="{C("white")}" stroke-width="6"/>'
                + f'<path d="{collar}" fill="{C("white")}"/>')

    def hair_back(pen):  # volume of curls behind the head; its inner edge hides behind the face
        outer = cloud_d(110, 104, 100, 98, 16, 0.62, t0=math.radians(112), t1=math.radians(428), close=False)
        d = outer + " L162 150 Q110 112 58 150 Z"
        return f'<path d="{d}" fill="{hshade}"/>'

    def hair_front(pen):
        d = ("M46 198 A14 14 0 0 1 26 182 A17 17 0 0 1 18 152 A18 18 0 0 1 20 120 A18 18 0 0 1 22 88 "
             "A19 19 0 0 1 36 58 A19 19 0 0 1 61 34 A20 20 0 0 1 93 20 A19 19 0 0 1 127 20 "
             "A20 20 0 0 1 159 34 A19 19 0 0 1 184 58 A19 19 0 0 1 198 88 A18 18 0 0 1 200 120 "
             "A18 18 0 0 1 202 152 A17 17 0 0 1 194 182 A14 14 0 0 1 174 198 A10 10 0 0 1 160 186 "
             "A19 19 0 0 1 170 152 A18 18 0 0 1 176 120 A17 17 0 0 1 172 90 A14 14 0 0 1 152 72 "
             "A13 13 0 0 1 128 64 A13 13 0 0 1 104 64 A13 13 0 0 1 82 70 A13 13 0 0 1 62 80 "
             "A11 11 0 0 1 48 96 A16 16 0 0 1 44 124 A17 17 0 0 1 50 154 A18 18 0 0 1 60 186 "
             "A10 10 0 0 1 46 198 Z")
        marks = "".join(f'<path d="{m}"/>' for m in
                        ["M34 170 q4 -12 14 -8", "M32 110 q4 -12 14 -8", "M52 52 q6 -10 16 -4",
                         "M100 36 q8 -8 18 0", "M152 48 q10 -4 16 6", "M176 106 q10 -2 12 10",
                         "M174 166 q10 -2 12 10"])
        return (f'<path d="{d}" fill="{hair}"/><g stroke="{hshade}">{marks}</g>'
                f'<path d="M70 40 Q84 30 100 28" stroke="{C("orange")}" stroke-width="5"/>')

    def lines(side):  # marker whiskers drawn on a cheek
        def body(pen):
            ds = ["M62 140 Q76 141 92 146", "M60 152 L92 152", "M64 164 Q78 161 92 157"]
            if side > 0:
                ds = [path_map(d, lambda x, y: (220 - x, y)) for d in ds]
            return "".join(f'<path d="{d}" stroke="{C("purple")}" stroke-width="5"/>' for d in ds)
        return body

    def face_drops(pen):
        return "".join(drop(x, y, s) for x, y, s in
                       [(84, 82, 0.8), (138, 80, 0.85), (58, 132, 0.8), (164, 136, 0.85), (110, 168, 0.7),
                        (96, 140, 0.65)])

    def face_foam(pen):
        return (foam(pen, 74, 150, 18, 13, 7) + foam(pen, 146, 150, 18, 13, 7) + foam(pen, 110, 78, 28, 9, 9)
                + bubble(88, 168, 6) + bubble(134, 170, 5) + bubble(148, 66, 6) + bubble(70, 70, 5))

    pimples = {"pimple": (112, 80), "pimple_0": (156, 128), "pimple_1": (66, 126), "pimple_2": (128, 166)}
    root = Bone("CentrBone", (110, 512), [
        shadow_part(110, 512, 62),
        kid_legs_bone(skin, shade, "red", ("RightFeetBone", "RightShoeBone"), ("LeftFeetbone", "LeftShoeBone")),
        Bone("BodyBone", (110, 320), [
            kid_neck(shade),
            Bone("DressBone", (110, 290), [Part("Dress", dress, uses=DRESSED)]),
            Bone("StripBone", (72, 190), [Bone("BagBone", (136, 300), [kid_bag(C("orange"), C("orangeShade"))])]),
            stick_bone(["FishStick2", "FishStick21"], "Fish2", "sun"),
            Bone("RightSholderBone", KID_SHOULDER["R"],
                 [kid_arm("R", skin, shade, C("blue"), C("blueShade"), {KIT: ()})]),
            Bone("LeftSholderBone", KID_SHOULDER["L"],
                 [kid_arm("L", skin, shade, C("blue"), C("blueShade"), {KIT: ()})]),
        ]),
        Bone("FaceBone", (110, 170), [
            Bone("HairsBackBone", (110, 104), [Part("hairBack", hair_back)]),
            kid_head(skin, shade, [(68, 142), (152, 142)], ears=False),
            eyes_part(KID_EYES, 15, 18, 10, 4, skin),
            kid_mouth(),
            # The spa washes the dirt off, removes the lines and the pimples, soaps and dries.
            Part("dust", lambda pen: smudge(110, 106, 9, 0.5), opacity=0, uses=RUBBED),
            Part("dust_20", lambda pen: smudge(94, 168, 8, 1.1), opacity=0, uses=RUBBED),
            Part("dust_21", lambda pen: smudge(150, 158, 8, 2.0), opacity=0, uses=RUBBED),
            Part("Lines1", lines(-1), opacity=0, uses=RUBBED),
            Part("Lines2", lines(1), opacity=0, uses=RUBBED),
        ] + [Part(n, (lambda p: lambda pen: pimple(*p))(xy), opacity=0, uses=RUBBED) for n, xy in pimples.items()] + [
            Part("FaceDrops", face_drops, opacity=0, uses=RUBBED),
            Bone("BubblesBone", (110, 120), [Part("bubble_0", face_foam, opacity=0, uses=RUBBED)]),
            Bone("HairsBone", (110, 60), [
                Part("hair", hair_front),
                kid_cap(C("teal"), C("tealShade"), 4),
            ]),
            Part("glasses", lambda pen: round_glasses(KID_EYES, 23, C("pink")), visible=False, uses=DRESSED),
            Bone("EyeBrosBone", (110, 86), kid_brows(hshade, {KIT: ()})),
        ]),
    ])
    return Kit("Kid2", (220, 520), (110, 512), root, kid_timeline,
               "girl 2: curly auburn hair, light skin, blue top and pink skirt with a white collar")


# ---------------------------------------------------------------------------------------------
# The teacher: 260 x 700, soles at y 694.

def teacher():
    skin, shade = C("teacherSkin"), C("teacherSkinShade")
    hair, hshade, sheen = C("teacherHair"), C("teacherHairShade"), C("teacherHairSheen")
    eyes = [(106, 126), (154, 126)]
    cardi = ("M110 202 Q130 214 150 202 L176 206 Q196 210 198 232 L204 420 Q204 432 192 432 H68 "
             "Q56 432 56 420 L62 232 Q64 210 84 206 Z")
    skirt_d = "M84 410 H176 L196 552 Q198 562 188 562 H72 Q62 562 64 552 Z"
    shoes = {"R": "M96 694 H126 Q134 694 134 686 Q134 664 110 664 Q86 664 86 686 Q86 694 96 694 Z",
             "L": "M134 694 H164 Q174 694 174 686 Q174 664 150 664 Q126 664 126 686 Q126 694 134 694 Z"}
    head = ellipse_d(130, 122, 62, 66)

    def legs(side):
        x = 112 if side == "R" else 148
        s = "Right" if side == "R" else "Left"
        thigh = Part(f"{s}Leg1", lambda pen: limb(x, 536, x, 612, 24, skin, shade, cap="butt", shade_w=8))
        shin = Part(f"{s}Leg2", lambda pen: limb(x, 612, x, 668, 24, skin, shade, shade_w=8))
        glint = (100, 676) if side == "R" else (140, 676)
        return Bone(f"{s}Leg1Bone", (x, 550), [
            Bone(f"{s}Leg2Bone", (x, 612), [
                shin,
                Bone(f"{s}FeetBone", (x, 668), [Bone(f"{s}ShoeBone", (x, 668), [
                    shoe_part(f"{s}Shoe", shoes[side], 694, C("red"), C("redShade"), glint, {KIT: ()})])]),
            ]),
            thigh,
        ])

    def arm(side):
        px, rot = (76, 6) if side == "R" else (184, -6)

        def body(pen):
            return (f'<g transform="rotate({rot} {px} 228)">'
                    f'<circle cx="{px}" cy="414" r="16" fill="{skin}"/>'
                    + limb(px, 228, px, 388, 30, C("grass"), C("grassShade"), shade_w=10)
                    + f'<path d="{rect_d(px - 17, 382, 34, 20, 8)}" fill="{C("grassShade")}"/></g>')
        return Part(f"{'Right' if side == 'R' else 'Left'}Sholder", body, uses={KIT: ()})

    def skirt(pen):
        return pen.shaded(skirt_d, C("purple"), C("purpleShade"), "M168 400 H210 V570 H184 Z")

    def cardigan(pen):
        cid = pen.clip(cardi)
        return (f'<path d="{cardi}" fill="{C("grass")}"/>'
                f'<g clip-path="url(#{cid})" fill="{C("grassShade")}" stroke="none">'
                f'<path d="{rect_d(180, 190, 30, 250)}"/><path d="{rect_d(50, 412, 160, 24)}"/></g>'
                f'<path d="{cardi}"/>'
                f'<path d="M110 203 L130 286 L150 203 Q130 214 110 203 Z" fill="{C("white")}"/>'
                '<path d="M130 286 V430"/>'
                + "".join(f'<circle cx="130" cy="{y}" r="7" fill="{C("sun")}"/>' for y in (318, 358, 398)))

    def face(pen):
        cid = pen.clip(head)
        return ("".join(f'<circle cx="{x}" cy="130" r="12" fill="{skin}"/>' for x in (68, 192))
                + f'<path d="{head}" fill="{skin}"/>'
                f'<path clip-path="url(#{cid})" fill-rule="evenodd" fill="{shade}" stroke="none" '
                f'd="M50 40 H210 V200 H50 Z {ellipse_d(122, 116, 62, 66)}"/>'
                f'<path d="{head}"/>'
                f'<path d="M125 146 Q130 151 135 146" stroke="{shade}"/>'
                + "".join(f'<ellipse cx="{x}" cy="156" rx="11" ry="7" fill="{C("pink")}" fill-opacity="0.8" '
                          'stroke="none"/>' for x in (90, 170)))

    def glasses(pen):
        return ('<circle cx="106" cy="126" r="21"/><circle cx="154" cy="126" r="21"/>'
                f'<path d="M112 112 Q119 115 121 122 M160 112 Q167 115 169 122" stroke="{C("white")}" stroke-width="4"/>'
                '<path d="M127 124 Q130 119 133 124"/><path d="M85 122 L70 118 M175 122 L190 118"/>')

    def bun(pen):
        d = ellipse_d(130, 38, 30)
        return (pen.shaded(d, hair, hshade, "M150 10 Q170 40 150 70 H170 V10 Z")
                + f'<path d="M116 30 Q130 22 144 32" stroke="{hshade}" stroke-width="5"/>')

    def hair_front(pen):
        return (f'<path d="M62 134 C54 74 88 48 130 48 C172 48 206 74 198 134 C190 106 174 88 148 82 '
                f'C128 94 100 96 76 100 C70 110 66 120 62 134 Z" fill="{hair}"/>'
                f'<path d="M84 80 Q96 66 112 60" stroke="{sheen}" stroke-width="6"/>'
                f'<path d="{rect_d(112, 43, 36, 13, 6.5)}" fill="{C("pink")}"/>')

    root = Bone("CentrBone", (130, 694), [
        shadow_part(130, 694, 70),
        Bone("LegsBone", (130, 550), [legs("R"), legs("L")]),
        Bone("BodyBone", (130, 430), uses={KIT: ()}, children=[
            Part("neck", lambda pen: f'<path d="{rect_d(116, 166, 28, 50)}" fill="{shade}"/>'),
            Part("skirt", skirt),
            Part("cardigan", cardigan),
            Bone("RightSholderBone", (76, 228), [arm("R")]),
            Bone("LeftSholderBone", (184, 228), [arm("L")]),
        ]),
        Bone("FaceBone", (130, 186), uses={KIT: ()}, children=[
            Bone("HairsBackBone", (130, 40), [Part("bun", bun)]),
            Part("head", face),
            eyes_part(eyes, 11, 13, 7, 3, skin),
            Part("glasses", glasses, uses={KIT: ()}),
            Part("mouth", lambda pen: f'<path d="M116 160 Q130 163 144 160 Q142 174 130 174 Q118 174 116 160 Z" '
                                      f'fill="{C("mouth")}"/>'),
            Bone("HairsBone", (130, 70), [Part("hair", hair_front)], uses={KIT: ()}),
            Bone("EyeBrosBone", (130, 96), uses={KIT: ()}, children=[
                Part("eyeBro", lambda pen: f'<path d="M94 96 Q106 90 118 95" stroke="{hshade}" stroke-width="5"/>'),
                Part("eyeBro_1", lambda pen: f'<path d="M142 95 Q154 90 166 96" stroke="{hshade}" stroke-width="5"/>'),
            ]),
        ]),
    ])
    return Kit("Teacher", (260, 700), (130, 694), root, teacher_timeline,
               "the teacher: brown hair in a bun, round glasses, green cardigan, purple skirt")


# ---------------------------------------------------------------------------------------------
# Timelines (60 fps). Ranges: Breathing 0-240 (two 2 s breaths, one blink in the second),
# Blink 260-284, Wave 300-440. Every track is at rest at both ends of every range, so the ranges
# play independently and Breathing loops without a jump.

BREATHING, BLINK, WAVE = (0, 240), (260, 284), (300, 440)


def character_timeline(kit, aliases, wave):
    t = Timeline()
    body, face = kit.path_of("BodyBone"), kit.path_of("FaceBone")
    arm_r, arm_l = kit.path_of("RightSholderBone"), kit.path_of("LeftSholderBone")
    eyes = kit.path_of("eyes")
    pic = kit.picture
    fx, fy = kit.bone_rest("FaceBone")
    # The neck grows with the chest; the head rides up by the same amount so the chin stays on it.
    sy = 1.025
    lift = round((kit.bone("BodyBone").pivot[1] - kit.bone("FaceBone").pivot[1]) * (sy - 1), 3)
    sine = "sineInOut"

    b0, b1 = BREATHING
    for i, f in enumerate(range(b0, b1 + 1, 60)):
        peak = i % 2 == 1
        last = f == b1
        t.add(body, "scale", f, [1.015, sy] if peak else [1, 1], None if last else sine)
        t.add(face, "position", f, [fx, round(fy + lift, 3)] if peak else [fx, fy], None if last else sine)
        t.add(face, "rotation", f, ([-1, 1][i // 2] if peak else 0), None if last else sine)
        t.add(arm_r, "rotation", f, 2 if peak else 0, None if last else sine)
        t.add(arm_l, "rotation", f, -2 if peak else 0, None if last else sine)

    def blink(at):
        for df, stem in ((0, "eyes"), (4, "eyesHalf"), (7, "eyesClosed"), (13, "eyesHalf"), (16, "eyes")):
            t.add(eyes, "picture", at + df, pic(stem))
    t.add(eyes, "picture", b0, pic("eyes"))
    blink(196)
    t.add(eyes, "picture", b1, pic("eyes"))
    blink(BLINK[0])
    t.add(eyes, "picture", BLINK[1], pic("eyes"))

    # Wave: the right arm (the character's own right, the viewer's left) swings up and out, waves
    # three times and comes down; the head leans towards it, the other arm opens a little.
    w0, w1 = WAVE
    up, low, high = wave
    for f, v, e in ((w0, 0, "backOut"), (w0 + 24, up, sine), (w0 + 36, low, sine), (w0 + 48, high, sine),
                    (w0 + 60, low, sine), (w0 + 72, high, sine), (w0 + 84, low, sine), (w0 + 100, up, None),
                    (w0 + 110, up, sine), (w1, 0, None)):
        t.add(arm_r, "rotation", f, v, e)
    for f, v, e in ((w0, 0, sine), (w0 + 24, -5, None), (w0 + 110, -5, sine), (w1, 0, None)):
        t.add(face, "rotation", f, v, e)
    for f, v, e in ((w0, 0, sine), (w0 + 24, -6, None), (w0 + 110, -6, sine), (w1, 0, None)):
        t.add(arm_l, "rotation", f, v, e)

    t.animation("Breathing", b0, b1)
    t.animation("Blink", *BLINK)
    t.animation("Wave", w0, w1)
    for name, source in aliases.items():
        t.alias(name, source)
    return t


def kid_timeline(kit):
    # A girl's big head hides a high arm: she waves with the arm out to the side.
    return character_timeline(kit, {}, (112, 96, 124))


def teacher_timeline(kit):
    # The title screen plays "HandMovement": the same wave.
    return character_timeline(kit, {"HandMovement": "Wave"}, (130, 108, 138))


# The camping's fishing, played one after the other: Stick casts, FishIn a fish bites, StickOut
# brings it in. The rod turns on StickBone (the hand) and the arm follows; the fish, which the
# code bobs and hides, only fades in. StickOut ends at rest but for the fish on the line.
STICK, FISH_IN, STICK_OUT = (460, 550), (560, 620), (630, 690)


def camping_timeline(kit):
    t = kid_timeline(kit)
    rod, arm = kit.path_of("StickBone"), kit.path_of("RightSholderBone")
    fish = kit.path_of(kit.bone("StickBone").children[-1].name)
    sine = "sineInOut"
    a, b = STICK          # back over the shoulder, out over the water, and hold it there
    t.run(rod, "rotation", [(a, 0, sine), (a + 30, 38, "quadIn"), (a + 48, -26, "backOut"), (b, -18)])
    t.run(arm, "rotation", [(a, 0, sine), (a + 30, 14, "quadIn"), (a + 48, -12, "backOut"), (b, -8)])
    a, b = FISH_IN        # it shows on the line and tugs the rod down, three times
    t.run(fish, "opacity", [(a, 0, "quadOut"), (a + 10, 255), (b, 255)])
    t.run(rod, "rotation", [(a, -18, sine), (a + 12, -30, sine), (a + 24, -14, sine), (a + 36, -28, sine),
                            (a + 48, -16, sine), (b, -20)])
    t.run(arm, "rotation", [(a, -8, sine), (a + 12, -14, sine), (a + 24, -6, sine), (a + 36, -12, sine),
                            (b, -9)])
    a, b = STICK_OUT      # up with the fish dangling, and back to rest
    t.run(fish, "opacity", [(a, 255), (b, 255)])
    t.run(rod, "rotation", [(a, -20, sine), (a + 30, 24, "backOut"), (b, 0)])
    t.run(arm, "rotation", [(a, -9, sine), (a + 30, 10, sine), (b, 0)])
    t.animation("Stick", *STICK)
    t.animation("FishIn", *FISH_IN)
    t.animation("StickOut", *STICK_OUT)
    return t




# ---------------------------------------------------------------------------------------------
# The kits and their copies

MAKERS = [kid1, kid2, teacher]
_measured = {}


def kits():
    """The kits by name, drawn and measured once per run (measuring renders every part)."""
    if not _measured:
        made = [make() for make in MAKERS]
        measure(made)
        _measured.update((k.name, k) for k in made)
    return dict(_measured)


OPAQUE, CLEAR = {"opacity": 255}, {"opacity": 0}
SHOWN_FILE, FADED = {"visible": True}, {"visible": True, "opacity": 0}


class Copy:
    """A kit under its own file name for one scene (the scene runs that file's timeline on it):
    scene addresses the names its code uses; timeline adds the scene's motions; rest: where the
    file differs from the kit; start: what the scene's code sets at creation."""

    def __init__(self, file, kit, scene, timeline=None, rest=None, start=None):
        self.file, self.kit, self.scene = file, kit, scene
        self.timeline, self.rest, self.start = timeline, rest or {}, start or {}


def _camping(stick, line, fish, start=None):
    return dict(timeline=camping_timeline, rest={stick: SHOWN_FILE, line: SHOWN_FILE, fish: FADED}, start=start)


# The copies the scenes embed. The zoo embeds "Kid1" and "Kid2" themselves: its timelines are
# theirs.
COPIES = [
    Copy("level1Teacher", "Teacher", "classroom"),
    Copy("Kid1Spa", "Kid1", SPA, start={
        "skin_0": OPAQUE, "skin_1": OPAQUE, "skin": OPAQUE, "HairSoap": CLEAR, "dust_1": {"visible": True},
        "dust_2": {"visible": True}, "RoughHair": OPAQUE, "drops": CLEAR}),
    Copy("Kid2Spa", "Kid2", SPA, start={
        **{n: OPAQUE for n in ("pimple", "pimple_0", "pimple_1", "pimple_2", "Lines1", "Lines2", "dust",
                               "dust_20", "dust_21")},
        "FaceDrops": CLEAR, "bubble_0": CLEAR}),
    Copy("Teacher_Camp", "Teacher", CAMPING),
    # The first girl holds the stick from the start; the second gets it passed on.
    Copy("Kid1_Camp", "Kid1", CAMPING, **_camping("FishStick", "FishStick1", "Fish1")),
    Copy("Kid2_Camp", "Kid2", CAMPING, **_camping("FishStick2", "FishStick21", "Fish2", start={
        "FishStick2": {"visible": False}, "FishStick21": {"visible": False}})),
    Copy("DressUpGirl1", "Kid1", DRESS_UP),
    Copy("DressUpGirl2", "Kid2", DRESS_UP),
]


def write_cast(out, tool):
    """Writes every kit (pictures, scene file, names) and every copy."""
    from .kit import write_copy, write_kit
    by_name = kits()
    for kit in by_name.values():
        write_kit(kit, out, tool)
    for c in COPIES:
        write_copy(by_name[c.kit], c.file, c.scene, out, c.timeline, c.rest, c.start)
    return by_name
