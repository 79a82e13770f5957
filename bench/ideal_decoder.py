#!/usr/bin/env python3
"""What an ideal decoder could show "ok" at the frame bar: an upper bound.

The decoder imagined here knows where every digit of a frame starts and
ends, the level of every slot (fading included) and, with --phase known,
the carrier's phase; it only has to tell apart the hexadecimal digits of
the same length (5, B and F; 4, 6 and C; 3 and 7; 2 and 8; 1 and 9), by
the exact posterior of each. A frame counts as shown "ok" when the
product of its 22 digits' posteriors reaches the bar, as ours does. A
real decoder must also find the timing, the phase and the level, and
tell digits of different lengths apart: it can only do worse.

The SNR is the key-down tone's mean power over the noise in 2500 Hz, the
fading as the benchmark's synthesiser makes it (a sine in dB, peak to
trough --fade dB, 0.1 Hz, normalised to unit mean power). Its Morse table
is its own.

  bench/ideal_decoder.py --snr=-9,-8,-7                 steady tone
  bench/ideal_decoder.py --snr=-6,-5,-4 --fade 10       with QSB
"""
import argparse
import math
import random

MORSE = {'0': '-----', '1': '.----', '2': '..---', '3': '...--', '4': '....-', '5': '.....', '6': '-....',
         '7': '--...', '8': '---..', '9': '----.', 'A': '.-', 'B': '-...', 'C': '-.-.', 'D': '-..', 'E': '.',
         'F': '..-.'}


def slots(code):
    out = []
    for i, element in enumerate(code):
        if i:
            out.append(0)
        out += [1, 1, 1] if element == '-' else [1]
    return out


PATTERNS = {c: slots(code) for c, code in MORSE.items()}
SAME_LENGTH = {}
for c, p in PATTERNS.items():
    SAME_LENGTH.setdefault(len(p), []).append(c)


def log_i0(x):
    if x < 3.0:
        q, term, total = x * x / 4.0, 1.0, 1.0
        for k in range(1, 10):
            term *= q / (k * k)
            total += term
        return math.log(total)
    r = 1.0 / x
    return x - 0.5 * math.log(2.0 * math.pi * x) + math.log1p(r * (0.125 + r * (0.0703125 + r * 0.0732421875)))


def shown_ok(snr_db, fade_db, phase_known, frames, bar, wpm, rng):
    dot = 1.2 / wpm
    level = 10.0 ** ((snr_db + 10.0 * math.log10(2500.0 * dot)) / 10.0)  # key-down energy of a slot over noise
    gain = lambda t: 10.0 ** (-0.5 * fade_db * math.cos(2.0 * math.pi * 0.1 * t) / 10.0)
    if fade_db > 0.0:
        level /= sum(gain(i / 1000.0 * 10.0) for i in range(1000)) / 1000.0
    ok = wrong = 0
    for _ in range(frames):
        t = rng.uniform(0.0, 10.0)
        log_p, right = 0.0, True
        for i in range(22):
            digit = rng.choice(list(MORSE))
            pattern = PATTERNS[digit]
            levels = [level * gain(t + j * dot) for j in range(len(pattern))]
            received = [complex(math.sqrt(levels[j]) * pattern[j] + rng.gauss(0.0, math.sqrt(0.5)),
                                rng.gauss(0.0, math.sqrt(0.5))) for j in range(len(pattern))]
            candidates = SAME_LENGTH[len(pattern)]
            scores = []
            for c in candidates:
                score = 0.0
                for j, keyed in enumerate(PATTERNS[c]):
                    if keyed:
                        l, z = levels[j], received[j]
                        score += (2.0 * math.sqrt(l) * z.real - l) if phase_known else (
                            log_i0(2.0 * math.sqrt(abs(z) ** 2 * l)) - l)
                scores.append(score)
            top = max(scores)
            weights = [math.exp(s - top) for s in scores]
            log_p -= math.log(sum(weights))
            right = right and candidates[scores.index(top)] == digit
            t += (len(pattern) + (7 if i % 2 else 3)) * dot
        if log_p >= math.log(bar):
            ok += 1
            wrong += 0 if right else 1
    return ok, wrong


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--snr', default='-9,-8,-7', help='dB, comma separated')
    parser.add_argument('--fade', type=float, default=0.0, help='QSB peak to trough, dB')
    parser.add_argument('--frames', type=int, default=3000)
    parser.add_argument('--bar', type=float, default=0.98)
    parser.add_argument('--wpm', type=float, default=22.0)
    parser.add_argument('--seed', type=int, default=1)
    args = parser.parse_args()
    for snr in (float(s) for s in args.snr.split(',')):
        for known in (True, False):
            ok, wrong = shown_ok(snr, args.fade, known, args.frames, args.bar, args.wpm, random.Random(args.seed))
            print(f"{snr:+.1f} dB, fade {args.fade:g} dB, phase {'known' if known else 'unknown'}: "
                  f"{100.0 * ok / args.frames:.1f} % of {args.frames} frames shown ok ({wrong} of them wrong)")


if __name__ == '__main__':
    main()
