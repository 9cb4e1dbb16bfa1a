#!/usr/bin/python3
"""Writes test vectors for Whisper's feature graphs (tools/graphs/whisper_logmel.py), computed with plain numpy
in 64-bit floats and nothing taken from the graph: padding and framing by hand, numpy's real FFT, and the mel
filter bank built again from its definition with loops (whisper_features_reference.py).

For each case and band count it writes <dir>/<case>.input.f32 (the waveform) and <dir>/<case>.<mels>.f32
(mels x 3000 features, row-major), raw little-endian 32-bit floats. Cases: "short" (3.2 s of tones, a chirp and
noise, padded to 30 s by the graph) and "long" (31 s, of which the graph keeps the first 30 s; its last second is
loud noise that must have no effect).

Usage: whisper_logmel_reference.py OUT_DIR
"""
import os
import sys

import numpy as np

import whisper_features_reference as reference
from whisper_features_reference import RATE

SAMPLES = 480000


def features(wave: np.ndarray, mels: int) -> np.ndarray:
    """The first 30 s, all in 64-bit floats."""
    return reference.features(wave, SAMPLES, mels, cut=True, mel_dtype=np.float64)


def test_wave(n: int, seed: int) -> np.ndarray:
    rng = np.random.default_rng(seed)
    t = np.arange(n) / RATE
    wave = 0.3 * np.sin(2 * np.pi * (120 * t + 700 * t * t)) + 0.2 * np.sin(2 * np.pi * 440 * t)
    wave += 0.03 * rng.standard_normal(n)
    wave[n // 3 : n // 3 + RATE // 4] *= 0.001
    return wave.astype(np.float32)


def main(out_dir: str) -> None:
    os.makedirs(out_dir, exist_ok=True)
    long = test_wave(31 * RATE, 2)
    long[SAMPLES:] = np.random.default_rng(3).uniform(-1.0, 1.0, RATE).astype(np.float32)
    for name, wave in {"short": test_wave(51200, 1), "long": long}.items():
        wave.astype("<f4").tofile(os.path.join(out_dir, name + ".input.f32"))
        for mels in (80, 128):
            feats = features(wave, mels)
            assert feats.shape == (mels, 3000), feats.shape
            feats.astype("<f4").tofile(os.path.join(out_dir, f"{name}.{mels}.f32"))


if __name__ == "__main__":
    main(sys.argv[1])
