#!/usr/bin/env python3
# Writes one short demo sound effect as Ogg Vorbis (through oggenc): a sum of
# decaying voices, each a sine tone or a burst of noise. The puzzle generators
# under scripts/demo/puzzles/ make their clicks, knocks and chimes with it.
# Usage: sound.py OUT.ogg SECONDS VOICE...
#   VOICE FREQ:START:DECAY:AMP  a sine of FREQ Hz from START seconds, falling
#                               by e every 1/DECAY seconds, AMP of full scale
#         noise:START:DECAY:AMP  the same for white noise (seeded: the same bytes every run)
#         FREQ>FREQ2:START:DECAY:AMP  a sine gliding from FREQ to FREQ2 over the sound
import math, os, random, struct, subprocess, sys, tempfile, wave

RATE = 22050


def voice_value(voice, t, seconds, noise):
    kind, start, decay, amp = voice
    if t < start:
        return 0.0
    env = amp * math.exp(-(t - start) * decay)
    if kind == "noise":
        return env * noise
    f1, f2 = kind
    # The phase of a linear glide: the integral of the frequency.
    phase = 2 * math.pi * (f1 * t + (f2 - f1) * t * t / (2 * seconds))
    return env * math.sin(phase)


def parse(text):
    kind, start, decay, amp = text.split(":")
    if kind != "noise":
        f1, _, f2 = kind.partition(">")
        kind = (float(f1), float(f2 or f1))
    return kind, float(start), float(decay), float(amp)


def main():
    out, seconds, voices = sys.argv[1], float(sys.argv[2]), [parse(p) for p in sys.argv[3:]]
    rng = random.Random(1)
    frames = bytearray()
    for i in range(int(RATE * seconds)):
        t = i / RATE
        noise = rng.uniform(-1, 1)
        # A short fade at both ends: no click at the start or the cut.
        edge = min(1.0, t * 400, (seconds - t) * 200)
        v = edge * sum(voice_value(voice, t, seconds, noise) for voice in voices)
        frames += struct.pack("<h", max(-32767, min(32767, int(32767 * v))))
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "sound.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(bytes(frames))
        subprocess.run(["oggenc", "-Q", "-q", "0", "--serial", "1", "-o", out, wav], check=True)


main()
