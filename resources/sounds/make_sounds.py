#!/usr/bin/env python3
"""Synthesises the program's two short sounds as 16-bit mono WAV files (kept under the names the code asks for):
  chime.wav  a soft two-note chime, played when a transfer ends Done
  error.wav  two low beeps, played when a transfer ends otherwise
Usage: make_sounds.py [OUT_DIR]  (default: this folder)"""
import math
import os
import struct
import sys
import wave

RATE = 44100


def tone(freq, seconds, volume, decay):
    n = int(RATE * seconds)
    return [volume * math.exp(-decay * i / RATE) * math.sin(2 * math.pi * freq * i / RATE) for i in range(n)]


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def mix(*parts):
    out = [0.0] * max(len(p) for p in parts)
    for p in parts:
        for i, v in enumerate(p):
            out[i] += v
    return out


def write(path, samples):
    fade = int(RATE * 0.005)  # no click at either end
    for i in range(min(fade, len(samples))):
        samples[i] *= i / fade
        samples[-1 - i] *= i / fade
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    first = tone(880.0, 0.45, 0.35, 6.0)
    second = silence(0.12) + tone(1318.5, 0.45, 0.3, 6.0)
    write(os.path.join(out, "chime.wav"), mix(first, second))
    beep = tone(220.0, 0.12, 0.4, 2.0)
    write(os.path.join(out, "error.wav"), beep + silence(0.08) + beep)


if __name__ == "__main__":
    main()
