#!/usr/bin/env python3
"""Writes the small MP3 files the sound tests decode, into data/ beside this script.

Each starts as a WAV of known length made here, then goes through lame (needed only to
run this, never by the tests). The tests know the signals by the same formulas.

  python3 tests/sound/make_fixtures.py
"""
import math
import os
import struct
import subprocess
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")


def chirp(n, rate, f0, f1, amplitude):
    """A linear sweep from f0 to f1 Hz over n frames: no two stretches of it look alike."""
    duration = n / rate
    return [amplitude * math.sin(2 * math.pi * (f0 * t + (f1 - f0) * t * t / (2 * duration)))
            for t in (i / rate for i in range(n))]


def sine(n, rate, f, amplitude):
    return [amplitude * math.sin(2 * math.pi * f * i / rate) for i in range(n)]


def write_wav(path, rate, channels):
    frames = b"".join(
        struct.pack("<" + "h" * len(channels), *(round(c[i] * 32767) for c in channels))
        for i in range(len(channels[0])))
    with wave.open(path, "wb") as out:
        out.setnchannels(len(channels))
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


def encode(name, rate, channels, kbps):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, rate, channels)
        mode = ["-m", "m"] if len(channels) == 1 else ["-m", "j"]
        subprocess.run(["lame", "--quiet", "-b", str(kbps), *mode, wav,
                        os.path.join(DATA, name)], check=True)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v24_tag():
    """An ID3v2.4 tag: frame sizes are syncsafe there, unlike in 2.3, so the comment frame
    is made longer than 127 bytes, where the two readings of its size part ways."""
    def text_frame(frame_id, text):
        body = b"\x03" + text.encode("utf-8")  # encoding 3: UTF-8, new in 2.4
        return frame_id + syncsafe(len(body)) + b"\x00\x00" + body

    comment = b"\x03eng\x00" + ("Kolvex test fixture " * 10).encode("utf-8")
    frames = (text_frame(b"TIT2", "Chirps") + text_frame(b"TPE1", "Kolvex tests") +
              text_frame(b"TDRC", "2024") +
              b"COMM" + syncsafe(len(comment)) + b"\x00\x00" + comment)
    body = frames + bytes(300)  # padding
    return b"ID3\x04\x00\x00" + syncsafe(len(body)) + body


def main():
    os.makedirs(DATA, exist_ok=True)
    # Stereo at the output rate, a length that is no multiple of the MP3 frame: the
    # decoder must drop the encoder's padding at both ends to give exactly 12345 frames.
    encode("chirps_44k.mp3", 44100,
           [chirp(12345, 44100, 200, 2000, 0.5), chirp(12345, 44100, 3000, 600, 0.4)], 128)
    # The rate conversion case: a 1 kHz sine at 48 kHz, 24000 frames (22050 at 44.1 kHz).
    encode("sine1k_48k.mp3", 48000, [sine(24000, 48000, 1000, 0.5)] * 2, 192)
    # Mono at 32 kHz: 8000 frames, 11025 at 44.1 kHz, on both channels.
    encode("mono500_32k.mp3", 32000, [sine(8000, 32000, 500, 0.5)], 64)
    with open(os.path.join(DATA, "chirps_44k.mp3"), "rb") as f:
        plain = f.read()
    with open(os.path.join(DATA, "chirps_44k_id3v24.mp3"), "wb") as f:
        f.write(id3v24_tag() + plain)


if __name__ == "__main__":
    main()
