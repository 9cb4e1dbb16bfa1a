#!/usr/bin/python3
"""Writes test vectors for the Parakeet feature graph (tools/graphs/parakeet_logmel.py), computed with plain
numpy in 64-bit floats and nothing taken from the graph: pre-emphasis and framing by hand, numpy's real FFT, the
mel filter bank built again from its definition with loops (whisper_features_reference.py), and the normalisation
written out.

For each case it writes <dir>/<case>.input.f32 (the waveform), <dir>/<case>.lens.txt (the valid length given to
the graph) and <dir>/<case>.features.f32 (128 x T features, row-major), raw little-endian 32-bit floats.
Cases: "speech" (1 s of tones, a chirp and noise, all of it valid) and "partial" (20,000 samples of which 13,000
are valid; the rest is loud noise that must have no effect).

Usage: parakeet_logmel_reference.py OUT_DIR
"""
import math
import os
import sys

import numpy as np

from whisper_features_reference import filter_bank

RATE = 16000
N_FFT = 512
HOP = 160
MELS = 128


def features(wave: np.ndarray, valid: int) -> np.ndarray:
    x = wave.astype(np.float64)
    y = np.empty_like(x)
    y[0] = x[0]
    for i in range(1, len(x)):
        y[i] = x[i] - 0.97 * x[i - 1]
    y[valid:] = 0.0
    y = np.concatenate([np.zeros(256), y, np.zeros(256)])
    window = np.zeros(N_FFT)
    for i in range(400):
        window[56 + i] = 0.5 - 0.5 * math.cos(2.0 * math.pi * i / 399.0)
    frames = len(wave) // HOP + 1
    power = np.empty((frames, N_FFT // 2 + 1))
    for t in range(frames):
        spectrum = np.fft.rfft(y[t * HOP : t * HOP + N_FFT] * window)
        power[t] = spectrum.real**2 + spectrum.imag**2
    log_mel = np.log(power @ filter_bank(MELS, N_FFT) + 2.0**-24).T  # [128, frames]
    n = valid // HOP
    out = np.zeros_like(log_mel)
    if n > 1:
        part = log_mel[:, :n]
        mean = part.mean(axis=1, keepdims=True)
        deviation = np.sqrt(((part - mean) ** 2).sum(axis=1, keepdims=True) / (n - 1))
        out[:, :n] = (part - mean) / (deviation + 1e-5)
    return out.astype(np.float32)


def test_wave(n: int, seed: int) -> np.ndarray:
    """Tones, a chirp and noise: energy across the mel range, with a quiet stretch."""
    rng = np.random.default_rng(seed)
    t = np.arange(n) / RATE
    wave = 0.3 * np.sin(2 * np.pi * (150 * t + 2500 * t * t)) + 0.2 * np.sin(2 * np.pi * 440 * t)
    wave += 0.02 * rng.standard_normal(n)
    wave[n // 3 : n // 3 + RATE // 5] *= 0.01
    return wave.astype(np.float32)


def main(out_dir: str) -> None:
    os.makedirs(out_dir, exist_ok=True)
    partial = test_wave(20000, 2)
    partial[13000:] = np.random.default_rng(3).uniform(-1.0, 1.0, 7000).astype(np.float32)
    cases = {"speech": (test_wave(16000, 1), 16000), "partial": (partial, 13000)}
    for name, (wave, valid) in cases.items():
        wave.astype("<f4").tofile(os.path.join(out_dir, name + ".input.f32"))
        with open(os.path.join(out_dir, name + ".lens.txt"), "w") as f:
            f.write(str(valid))
        features(wave, valid).astype("<f4").tofile(os.path.join(out_dir, name + ".features.f32"))


if __name__ == "__main__":
    main(sys.argv[1])
