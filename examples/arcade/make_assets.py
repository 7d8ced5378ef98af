#!/usr/bin/env python3
"""Draws the images and writes the sounds and the music of the arcade example.

Every byte of the example's art is made here, so it carries the project's licence. Only the
standard library is used: PNG through zlib, WAV through wave, MIDI written by hand.

    make_assets.py OUTDIR    writes OUTDIR/art/*.png, OUTDIR/sound/*.wav and OUTDIR/sound/*.mid
"""
import math
import os
import random
import struct
import sys
import wave
import zlib


# ---------------------------------------------------------------------------------------------
# Images: a canvas of RGBA pixels and a PNG writer.

class Canvas:
    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y * self.w + x] = list(c)

    def get(self, x, y):
        return self.px[y * self.w + x]

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def shape(self, inside, c, ox=0, oy=0, w=None, h=None):
        """Fills the pixels whose centre lies inside (a function of x, y relative to ox, oy)."""
        for y in range(h or self.h):
            for x in range(w or self.w):
                if inside(x + 0.5, y + 0.5):
                    self.put(ox + x, oy + y, c)

    def blit(self, other, ox, oy):
        for y in range(other.h):
            for x in range(other.w):
                p = other.get(x, y)
                if p[3]:
                    self.put(ox + x, oy + y, p)

    def save(self, path):
        raw = b"".join(b"\0" + bytes(v for p in self.px[y * self.w:(y + 1) * self.w] for v in p)
                       for y in range(self.h))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def strip(frames):
    """Puts frames of one size side by side: the sprite strip vlpack cuts again."""
    out = Canvas(frames[0].w * len(frames), frames[0].h)
    for i, f in enumerate(frames):
        out.blit(f, i * f.w, 0)
    return out


def in_polygon(points):
    def inside(x, y):
        hit = False
        for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
            if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                hit = not hit
        return hit
    return inside


def ship(frame):
    c = Canvas(32, 32)
    body = [(16, 2), (28, 28), (16, 22), (4, 28)]
    c.shape(in_polygon(body), (90, 200, 255, 255))
    c.shape(in_polygon([(16, 8), (22, 22), (16, 19), (10, 22)]), (230, 250, 255, 255))
    flame = 4 + 3 * frame
    c.shape(in_polygon([(12, 24), (20, 24), (16, 24 + flame)]), (255, 160, 40, 255))
    return c


def star(frame, frames):
    c = Canvas(24, 24)
    turn = frame / frames * (2 * math.pi / 5)
    pts = []
    for i in range(10):
        r = 11 if i % 2 == 0 else 5
        a = turn + i * math.pi / 5 - math.pi / 2
        pts.append((12 + r * math.cos(a), 12 + r * math.sin(a)))
    glow = 200 + int(55 * math.sin(frame / frames * 2 * math.pi))
    c.shape(in_polygon(pts), (255, glow, 60, 255))
    return c


def rock(seed):
    rnd = random.Random(seed)
    c = Canvas(32, 32)
    pts = []
    for i in range(9):
        a = i * 2 * math.pi / 9
        r = rnd.uniform(10, 15)
        pts.append((16 + r * math.cos(a), 16 + r * math.sin(a)))
    c.shape(in_polygon(pts), (140, 110, 90, 255))
    for _ in range(5):
        cx, cy, r = rnd.uniform(9, 23), rnd.uniform(9, 23), rnd.uniform(1.5, 3)
        c.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 < r * r and in_polygon(pts)(x, y),
                (100, 80, 65, 255))
    return c


# Five by seven digits for the sprite font, one string of rows each.
DIGITS = {
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    "6": ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    "7": ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    "8": ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    "9": ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
}


def digit(ch):
    """A digit twice its pattern's size with a dark outline, 12 by 16."""
    c = Canvas(12, 16)
    rows = DIGITS[ch]
    for y, row in enumerate(rows):
        for x, bit in enumerate(row):
            if bit == "1":
                for dy in range(-1, 3):
                    for dx in range(-1, 3):
                        px, py = 1 + 2 * x + dx, 1 + 2 * y + dy
                        if c.get(px, py)[3] == 0 if 0 <= px < 12 and 0 <= py < 16 else False:
                            c.put(px, py, (20, 20, 60, 255))
    for y, row in enumerate(rows):
        for x, bit in enumerate(row):
            if bit == "1":
                c.rect(1 + 2 * x, 1 + 2 * y, 3 + 2 * x, 3 + 2 * y, (255, 230, 90, 255))
    return c


def space():
    """A tile of dark sky with stars, repeated behind every room."""
    rnd = random.Random(7)
    c = Canvas(128, 128, (8, 10, 30, 255))
    for _ in range(40):
        v = rnd.randint(90, 255)
        c.put(rnd.randrange(128), rnd.randrange(128), (v, v, min(255, v + 30), 255))
    return c


def tiles():
    """The tile set: a metal block, a girder and a lamp, 32 by 32 each."""
    c = Canvas(96, 32)
    c.rect(0, 0, 32, 32, (70, 80, 100, 255))
    c.rect(2, 2, 30, 30, (95, 105, 130, 255))
    for x, y in ((5, 5), (26, 5), (5, 26), (26, 26)):
        c.rect(x, y, x + 2, y + 2, (50, 55, 70, 255))
    for x in range(32, 64):
        for y in range(8, 24):
            if y in (8, 23) or (x - y) % 12 in (0, 1):
                c.put(x, y, (200, 120, 40, 255))
    c.shape(lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 < 64, (255, 250, 180, 255), ox=64)
    c.shape(lambda x, y: (x - 16) ** 2 + (y - 16) ** 2 < 16, (255, 255, 255, 255), ox=64)
    return c


def title():
    """The title room's picture: a big star between two rocks."""
    c = Canvas(256, 96)
    big = star(0, 8)
    for y in range(96):
        for x in range(96):
            p = big.get(x // 4, y // 4)
            if p[3]:
                c.put(80 + x, y, p)
    c.blit(rock(1), 20, 40)
    c.blit(rock(2), 204, 30)
    return c


# ---------------------------------------------------------------------------------------------
# Sounds: 16-bit mono WAV at 22 050 Hz.

RATE = 22050


# A few milliseconds of fade at each end: a sound that starts or stops away from zero clicks.
FADE = int(RATE * 0.005)


def write_wav(path, samples):
    samples = list(samples)
    for i in range(min(FADE, len(samples) // 2)):
        gain = i / FADE
        samples[i] *= gain
        samples[-1 - i] *= gain
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767))))
                               for s in samples))


def pickup():
    n = int(RATE * 0.18)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (660 + 880 * t) / RATE
        out.append(0.5 * (1 if math.sin(phase) >= 0 else -1) * (1 - t) ** 2)
    return out


def hit():
    rnd = random.Random(3)
    n = int(RATE * 0.35)
    out, low = [], 0.0
    for i in range(n):
        t = i / n
        low += 0.25 * (rnd.uniform(-1, 1) - low)
        out.append(0.8 * low * (1 - t) ** 1.5 + 0.3 * math.sin(2 * math.pi * 70 * i / RATE) * (1 - t))
    return out


def launch():
    n = int(RATE * 0.5)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (220 + 440 * t * t) / RATE
        out.append(0.4 * math.sin(phase) * min(1, 8 * (1 - t)))
    return out


# ---------------------------------------------------------------------------------------------
# Music: a type-0 MIDI file with a melody, a bass line and drums, looped by the game.

def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def music():
    tpq = 96
    events = []  # (tick, order, bytes)

    def note(tick, length, channel, key, velocity):
        events.append((tick, 1, bytes([0x90 | channel, key, velocity])))
        events.append((tick + length, 0, bytes([0x80 | channel, key, 0])))

    events.append((0, 0, b"\xff\x51\x03" + (500000).to_bytes(3, "big")))  # 120 beats a minute
    events.append((0, 0, bytes([0xC0, 81])))  # lead: square wave
    events.append((0, 0, bytes([0xC1, 38])))  # synth bass
    chords = [(57, [69, 72, 76]), (53, [65, 69, 72]), (48, [67, 72, 76]), (55, [67, 71, 74])]
    melody = [0, 2, 1, 2, 0, 1, 2, 1]
    for bar, (bass, chord) in enumerate(chords * 2):
        start = bar * 4 * tpq
        for beat in range(4):
            note(start + beat * tpq, tpq // 2, 1, bass - 12 + (7 if beat == 2 else 0), 90)
            note(start + beat * tpq, tpq // 8, 9, 36 if beat % 2 == 0 else 38, 80)
            note(start + beat * tpq + tpq // 2, tpq // 8, 9, 42, 50)
        for i, step in enumerate(melody):
            key = chord[step] + (12 if bar >= 4 and i % 4 == 3 else 0)
            note(start + i * tpq // 2, tpq // 2 - 8, 0, key, 70)
    events.sort(key=lambda e: (e[0], e[1]))
    track, last = b"", 0
    for tick, _, data in events:
        track += var_len(tick - last) + data
        last = tick
    track += b"\x00\xff\x2f\x00"
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq) + b"MTrk" + struct.pack(">I", len(track))
            + track)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_assets.py OUTDIR")
    out = sys.argv[1]
    os.makedirs(os.path.join(out, "art"), exist_ok=True)
    os.makedirs(os.path.join(out, "sound"), exist_ok=True)
    art = lambda name: os.path.join(out, "art", name)
    strip([ship(0), ship(1)]).save(art("ship.png"))
    strip([star(i, 8) for i in range(8)]).save(art("star.png"))
    strip([rock(i) for i in range(3)]).save(art("rock.png"))
    strip([digit(str(d)) for d in range(10)]).save(art("digits.png"))
    space().save(art("space.png"))
    tiles().save(art("tiles.png"))
    title().save(art("title.png"))
    write_wav(os.path.join(out, "sound", "pickup.wav"), pickup())
    write_wav(os.path.join(out, "sound", "hit.wav"), hit())
    write_wav(os.path.join(out, "sound", "launch.wav"), launch())
    with open(os.path.join(out, "sound", "music.mid"), "wb") as f:
        f.write(music())


if __name__ == "__main__":
    main()
