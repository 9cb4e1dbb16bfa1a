#!/usr/bin/python3
"""Writes test vectors for the log-mel feature graph (tools/graphs/logmel.py), computed with plain numpy and
nothing taken from the graph: framing by hand, numpy's real FFT, and the mel filter bank built again from its
definition with loops (whisper_features_reference.py).

For each case it writes <dir>/<case>.input.f32 (the waveform) and <dir>/<case>.features.f32 (80 x 800 features,
row-major), raw little-endian 32-bit floats. Cases: "full" (128,000 samples, normalised as the end-of-turn
model's input is) and "short" (40,000 samples, which the graph pads with zeros at its end).

Usage: logmel_reference.py OUT_DIR
"""
import os
import sys

import numpy as np

import whisper_features_reference as reference
from whisper_features_reference import RATE

MELS = 80
SAMPLES = 128000


def features(wave: np.ndarray) -> np.ndarray:
    """Longer input keeps its length, and the mel product is taken in 32-bit floats, as in the graph."""
    return reference.features(wave, SAMPLES, MELS, cut=False, mel_dtype=np.float32)


def normalised(wave: np.ndarray) -> np.ndarray:
    w = wave.astype(np.float64)
    return ((w - w.mean()) / np.sqrt(w.var() + 1e-7)).astype(np.float32)


def test_wave(n: int, seed: int) -> np.ndarray:
    """A chirp with a few tones and noise: energy across the whole mel range, and quiet stretches."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) / RATE
    wave = 0.3 * np.sin(2 * np.pi * (100 * t + 900 * t * t))
    wave += 0.2 * np.sin(2 * np.pi * 440 * t) + 0.05 * rng.standard_normal(n)
    wave[n // 3 : n // 3 + RATE // 2] *= 0.001
    return wave.astype(np.float32)


def main(out_dir: str) -> None:
    os.makedirs(out_dir, exist_ok=True)
    cases = {
        "full": normalised(test_wave(SAMPLES, 1)),
        "short": test_wave(40000, 2),
    }
    for name, wave in cases.items():
        wave.astype("<f4").tofile(os.path.join(out_dir, name + ".input.f32"))
        feats = features(wave)
        assert feats.shape == (MELS, 800), feats.shape
        feats.astype("<f4").tofile(os.path.join(out_dir, name + ".features.f32"))


if __name__ == "__main__":
    main(sys.argv[1])
