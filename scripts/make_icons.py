#!/usr/bin/env python3
# Writes the editor's SVG pictures into resources/ (run from that folder). Every shape is a
# filled rectangle or clockwise polygon, so the outlines fill cleanly with the non-zero rule.
# block letters made of rectangles and clockwise polygons, stroke t
t = 1.6
def R(x, y, w, h): return f'<rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}"/>'
def P(*pts): return '<polygon points="' + ' '.join(f'{a:g},{b:g}' for a, b in pts) + '"/>'
def letter(c, x, y, w=7.0, h=10.0):
    L = []
    if c in 'OQ':
        L += [R(x, y, w, t), R(x, y + h - t, w, t), R(x, y, t, h), R(x + w - t, y, t, h)]
        if c == 'Q': L.append(P((x + w - 3.2, y + h - 2.6), (x + w - 1.6, y + h - 2.6), (x + w + 0.6, y + h + 0.8), (x + w - 1.0, y + h + 0.8)))
    elif c == 'U':
        L += [R(x, y, t, h), R(x + w - t, y, t, h), R(x, y + h - t, w, t)]
    elif c == 'R':
        m = y + h * 0.5
        L += [R(x, y, t, h), R(x, y, w, t), R(x + w - t, y, t, m - y), R(x, m - t / 2, w, t),
              P((x + w - 4.0, m), (x + w - 2.2, m), (x + w, y + h), (x + w - 1.8, y + h))]
    elif c == 'V':
        L += [P((x, y), (x + t + 0.2, y), (x + w / 2 + 0.9, y + h), (x + w / 2 - 0.9, y + h)),
              P((x + w - t - 0.2, y), (x + w, y), (x + w / 2 + 0.9, y + h), (x + w / 2 - 0.9, y + h))]
    elif c == 'E':
        L += [R(x, y, t, h), R(x, y, w, t), R(x, y + h / 2 - t / 2, w - 1.5, t), R(x, y + h - t, w, t)]
    elif c == 'L':
        L += [R(x, y, t, h), R(x, y + h - t, w, t)]
    elif c == 'Z':
        L += [R(x, y, w, t), R(x, y + h - t, w, t), P((x + w - 2.1, y + t), (x + w, y + t), (x + 2.1, y + h - t), (x, y + h - t))]
    elif c == 'A':
        L += [P((x + w / 2 - 0.9, y), (x + w / 2 + 0.9, y), (x + w, y + h), (x + w - t - 0.2, y + h)),
              P((x + w / 2 - 0.9, y), (x + w / 2 + 0.9, y), (x + t + 0.2, y + h), (x, y + h)),
              R(x + 1.6, y + h * 0.62, w - 3.2, t)]
    return L
def word(s, x, y, w=7.0, h=10.0, gap=2.4):
    out = []
    for c in s:
        out += letter(c, x, y, w, h); x += w + gap
    return out, x
def svg(wmm, hmm, body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{wmm}mm" height="{hmm}mm" viewBox="0 0 {wmm} {hmm}">\n  <g fill="#000000" fill-rule="nonzero">\n    '
            + '\n    '.join(body) + '\n  </g>\n</svg>\n')
# product mark: a small diamond of three voices at the left, then QUORVEL
mark = [P((5, 1), (10, 6), (5, 11), (0, 6)), ]
# cut-out look without holes: three dots to the right of the diamond edge are separate shapes instead
mark = [P((5, 1), (9.6, 5.6), (8.2, 5.6), (5, 2.4)), P((9.6, 6.4), (5, 11), (5, 9.6), (8.2, 6.4)),
        P((5, 11), (0.4, 6.4), (1.8, 6.4), (5, 9.6)), P((0.4, 5.6), (5, 1), (5, 2.4), (1.8, 5.6)),
        R(4.1, 5.1, 1.8, 1.8)]
letters, _ = word('QUORVEL', 13.2, 1)
open('quorvel_logo.svg', 'w').write(svg(80, 12, mark + letters))
open('arrow_right.svg', 'w').write(svg(32, 32, [P((11, 7), (24, 16), (11, 25))]))
open('arrow_down.svg', 'w').write(svg(32, 32, [P((7, 11), (25, 11), (16, 24))]))
# signatures: a tapering swoosh line, mirrored
sig = [P((2, 11), (20, 9.6), (36, 9.4), (48, 9.9), (48, 10.1), (36, 10.8), (20, 11.2), (2, 11))]
open('signature_left.svg', 'w').write(svg(50, 20, sig))
sigr = [P((48, 11), (48, 11), (30, 11.2), (14, 10.8), (2, 10.1), (2, 9.9), (14, 9.4), (30, 9.6))]
open('signature_right.svg', 'w').write(svg(50, 20, sigr))
# maker logo: ZUVO over AUDIO-less underline bars, 100 x 40
z, zend = word('ZUVO', 14, 8, 14.0, 18.0, 4.0)
z = []
x = 14.0
for c in 'ZUVO':
    global_t = None
    x0 = x
    t = 3.0
    z += letter(c, x, 8, 14.0, 18.0)
    x += 14.0 + 4.5
t = 1.6
z += [R(14, 31, 68.5, 1.4)]
open('maker_logo.svg', 'w').write(svg(100, 40, z))
# emblem: nested diamonds (vector spaces) with voice dots, 50 x 60
def ring(cx, cy, r, th):
    return [P((cx, cy - r), (cx + r, cy), (cx + r - th, cy), (cx, cy - r + th)),
            P((cx + r, cy), (cx, cy + r), (cx, cy + r - th), (cx + r - th, cy)),
            P((cx, cy + r), (cx - r, cy), (cx - r + th, cy), (cx, cy + r - th)),
            P((cx - r, cy), (cx, cy - r), (cx, cy - r + th), (cx - r + th, cy))]
em = ring(25, 30, 22, 1.6) + ring(25, 30, 14, 1.2)
import math
for k in range(8):
    a = k * math.pi / 4 + math.pi / 8
    cx, cy = 25 + 7.5 * math.cos(a), 30 + 7.5 * math.sin(a)
    em.append(R(round(cx - 0.9, 2), round(cy - 0.9, 2), 1.8, 1.8))
em.append(R(24.1, 29.1, 1.8, 1.8))
open('emblem.svg', 'w').write(svg(50, 60, em))
