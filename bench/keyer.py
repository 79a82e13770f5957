#!/usr/bin/env python3
"""Keys beacon frames as Morse audio the way other senders and receivers
hand it over, with nothing shared with the decoder: its own literal ITU
table, its own timing and its own impairments. For the "real reception"
benchmark and for tests.

  keyer.py OUT.wav --frames 16 --seed 1 [--wpm 22] [--dash 3.0] [--jitter 0.0]
           [--farnsworth WPM] [--snr DB] [--pitch HZ] [--rate HZ]
           [--spin-hz F --spin-depth DB] [--carrier HZ:DB] [--qrm HZ:DB:WPM]
           [--hum DB] [--clicks PER_S:DB] [--doppler HZ:HZ_PER_S] [--text "CQ ..."]
           [--onto KEYED.wav]

--onto takes the keying from a recording made by another program (16-bit
mono WAV, as sox writes it from ebook2cw's output) instead of keying the
text here: its level is set for --snr (key-down power measured on it) and
the noise and impairments are added.

Writes OUT.wav (16-bit mono) and OUT.frames (the frames sent, one line
each: "QIRE 51 A7 ..."). SNR: key-down tone power over noise power in
2500 Hz; the level of every added signal is in dB over that same noise.
"""
import argparse
import math
import random
import struct
import wave

# ITU-R M.1677-1, letters, figures and the signs the beacon sends.
ITU = {
    "A": ".-", "B": "-...", "C": "-.-.", "D": "-..", "E": ".", "F": "..-.", "G": "--.", "H": "....",
    "I": "..", "J": ".---", "K": "-.-", "L": ".-..", "M": "--", "N": "-.", "O": "---", "P": ".--.",
    "Q": "--.-", "R": ".-.", "S": "...", "T": "-", "U": "..-", "V": "...-", "W": ".--", "X": "-..-",
    "Y": "-.--", "Z": "--..",
    "0": "-----", "1": ".----", "2": "..---", "3": "...--", "4": "....-", "5": ".....", "6": "-....",
    "7": "--...", "8": "---..", "9": "----.",
}


def keying(text, wpm, dash, farnsworth, jitter, rnd):
    """(on, seconds) runs for the text: elements of 1 and `dash` dots, one
    dot between them, 3 and 7 dots between letters and words, those gaps
    stretched as Farnsworth senders do, each run with its own jitter."""
    dot = 1.2 / wpm
    # Farnsworth: letters at `wpm`, gaps stretched so that words come at the lower speed.
    gap_dot = dot
    if farnsworth and farnsworth < wpm:
        gap_dot = (60.0 / farnsworth - 31 * dot) / 19.0  # PARIS: 31 dots of letters, 19 of gaps
    runs = []

    def add(on, seconds):
        seconds *= max(0.2, 1.0 + rnd.gauss(0.0, jitter))
        if runs and runs[-1][0] == on:
            runs[-1] = (on, runs[-1][1] + seconds)
        else:
            runs.append((on, seconds))

    for w, word in enumerate(text.split()):
        if w:
            add(False, 7 * gap_dot)
        for c, letter in enumerate(word):
            if c:
                add(False, 3 * gap_dot)
            for e, element in enumerate(ITU[letter]):
                if e:
                    add(False, dot)
                add(True, dot if element == "." else dash * dot)
    return runs


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--frames", type=int, default=16)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--wpm", type=float, default=22.0)
    p.add_argument("--dash", type=float, default=3.0)
    p.add_argument("--jitter", type=float, default=0.0)
    p.add_argument("--farnsworth", type=float, default=0.0)
    p.add_argument("--snr", type=float, default=10.0)
    p.add_argument("--pitch", type=float, default=700.0)
    p.add_argument("--rate", type=int, default=8000)
    p.add_argument("--spin-hz", type=float, default=0.0)
    p.add_argument("--spin-depth", type=float, default=20.0)
    p.add_argument("--carrier", default="")
    p.add_argument("--qrm", default="")
    p.add_argument("--hum", type=float, default=None)
    p.add_argument("--clicks", default="")
    p.add_argument("--doppler", default="")
    p.add_argument("--text", default="")
    p.add_argument("--onto", default="")
    a = p.parse_args()
    rnd = random.Random(a.seed)

    frames = []
    if a.text:
        text = a.text
    else:
        parts = ["VVV DE QX0TLM"]
        for _ in range(a.frames):
            fields = " ".join("%02X" % rnd.randrange(256) for _ in range(11))
            frames.append("QIRE " + fields)
            parts.append("DE QX0TLM QIRE " + fields + " HI HI")
        text = " ".join(parts)

    keyed = None
    if a.onto:
        with wave.open(a.onto) as w:
            rate = w.getframerate()
            raw = w.readframes(w.getnframes())
        keyed = [v / 32768.0 for v in struct.unpack("<%dh" % (len(raw) // 2), raw)]
        # Key-down power: the mean square over 10 ms windows that are on.
        win = max(1, rate // 100)
        powers = [sum(x * x for x in keyed[i:i + win]) / win for i in range(0, len(keyed) - win, win)]
        top = max(powers)
        on = [q for q in powers if q > 0.5 * top]
        gain = math.sqrt(10 ** (a.snr / 10.0) / (sum(on) / len(on)))
        keyed = [v * gain for v in keyed]
        runs = []
        lead = 0.0
        total = len(keyed) / rate
    else:
        runs = keying(text, a.wpm, a.dash, a.farnsworth, a.jitter, rnd)
        rate = a.rate
        lead = 1.0
        total = lead + sum(s for _, s in runs) + 1.0
    n = int(total * rate)
    noise_sigma = 1.0 / math.sqrt(2500.0 / (rate / 2.0))  # noise power 1 in 2500 Hz
    amp = math.sqrt(2.0 * 10 ** (a.snr / 10.0))
    # Soft edges (5 ms raised cosine), as a keyer's shaping would make them.
    edge = max(1, int(0.005 * rate))
    env = [0.0] * n
    t = lead
    for on, seconds in runs:
        if on:
            s, e = int(t * rate), int((t + seconds) * rate)
            for i in range(s, min(e, n)):
                k = min(i - s, e - 1 - i)
                env[i] = 1.0 if k >= edge else 0.5 - 0.5 * math.cos(math.pi * k / edge)
        t += seconds

    def level(db):
        return math.sqrt(2.0 * 10 ** (db / 10.0))

    carrier = [float(x) for x in a.carrier.split(":")] if a.carrier else None
    qrm = [float(x) for x in a.qrm.split(":")] if a.qrm else None
    clicks = [float(x) for x in a.clicks.split(":")] if a.clicks else None
    # Doppler: an S-curve through the pitch, +-HZ, steepest (HZ_PER_S) at mid-pass.
    doppler = [float(x) for x in a.doppler.split(":")] if a.doppler else None
    qrm_env = None
    if qrm:
        qrm_runs = keying("CQ CQ DE DL1ABC DL1ABC K " * 40, qrm[2], 3.0, 0, 0.02, random.Random(a.seed + 7))
        qrm_env = [0.0] * n
        t = 0.3
        for on, seconds in qrm_runs:
            if t > total:
                break
            if on:
                for i in range(int(t * rate), min(int((t + seconds) * rate), n)):
                    qrm_env[i] = 1.0
            t += seconds
    samples = []
    phase = 0.0
    peak = 0.0
    for i in range(n):
        t = i / rate
        f = a.pitch
        if doppler:
            f -= doppler[0] * math.tanh((t - total / 2) * doppler[1] / doppler[0])
        phase += 2 * math.pi * f / rate
        gain = 1.0
        if a.spin_hz:
            # |cos| fading with nulls `spin_depth` deep, twice per turn.
            floor = 10 ** (-a.spin_depth / 20.0)
            gain = floor + (1 - floor) * abs(math.cos(math.pi * a.spin_hz * t))
        tone = keyed[i] if keyed else amp * env[i] * math.sin(phase)
        v = gain * tone + rnd.gauss(0.0, noise_sigma)
        if carrier:
            v += level(carrier[1]) * math.sin(2 * math.pi * carrier[0] * t)
        if qrm_env:
            v += level(qrm[1]) * qrm_env[i] * math.sin(2 * math.pi * qrm[0] * t)
        if a.hum is not None:
            v += level(a.hum) * (math.sin(2 * math.pi * 50 * t) + 0.5 * math.sin(2 * math.pi * 150 * t))
        if clicks and rnd.random() < clicks[0] / rate:
            v += level(clicks[1]) * 10 * (1 if rnd.random() < 0.5 else -1)
        samples.append(v)
        peak = max(peak, abs(v))
    scale = 0.5 / peak
    with wave.open(a.out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(v * scale * 32767)) for v in samples))
    if not a.onto:
        with open(a.out.rsplit(".", 1)[0] + ".frames", "w") as f:
            for frame in frames:
                f.write(frame + "\n")


if __name__ == "__main__":
    main()
