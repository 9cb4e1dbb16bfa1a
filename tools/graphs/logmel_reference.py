#!/usr/bin/python3
"""Writes test vectors for the log-mel feature graph (tools/graphs/logmel.py), computed with plain numpy and
nothing taken from the graph: framing by hand, numpy's real FFT, and the mel filter bank built again from its
definition with loops.

For each case it writes <dir>/<case>.input.f32 (the waveform) and <dir>/<case>.features.f32 (80 x 800 features,
row-major), raw little-endian 32-bit floats. Cases: "full" (128,000 samples, normalised as the end-of-turn
model's input is) and "short" (40,000 samples, which the graph pads with zeros at its end).

Usage: logmel_reference.py OUT_DIR
"""
import math
import os
import sys

import numpy as np

RATE = 16000
N_FFT = 400
HOP = 160
MELS = 80
SAMPLES = 128000


def slaney_mel(hz: float) -> float:
    if hz < 1000.0:
        return 3.0 * hz / 200.0
    return 15.0 + 27.0 * math.log(hz / 1000.0) / math.log(6.4)


def slaney_hz(mel: float) -> float:
    if mel < 15.0:
        return 200.0 * mel / 3.0
    return 1000.0 * math.exp(math.log(6.4) * (mel - 15.0) / 27.0)


def filter_bank() -> np.ndarray:
    bins = N_FFT // 2 + 1
    top = slaney_mel(8000.0)
    edges = [slaney_hz(top * k / (MELS + 1)) for k in range(MELS + 2)]
    bank = np.zeros((bins, MELS), dtype=np.float64)
    for m in range(MELS):
        lo, mid, hi = edges[m], edges[m + 1], edges[m + 2]
        for b in range(bins):
            f = b * (RATE / 2) / (bins - 1)
            if lo < f < hi:
                rise = (f - lo) / (mid - lo)
                fall = (hi - f) / (hi - mid)
                bank[b, m] = min(rise, fall) * 2.0 / (hi - lo)
    return bank.astype(np.float32)


def features(wave: np.ndarray) -> np.ndarray:
    x = np.zeros(max(SAMPLES, len(wave)), dtype=np.float32)
    x[: len(wave)] = wave
    half = N_FFT // 2
    x = np.concatenate([x[half:0:-1], x, x[-2 : -half - 2 : -1]]).astype(np.float64)
    window = np.array([0.5 - 0.5 * math.cos(2 * math.pi * i / N_FFT) for i in range(N_FFT)])
    frames = 1 + (len(x) - N_FFT) // HOP - 1  # the last frame is dropped
    power = np.empty((frames, N_FFT // 2 + 1), dtype=np.float64)
    for f in range(frames):
        spectrum = np.fft.rfft(x[f * HOP : f * HOP + N_FFT] * window)
        power[f] = spectrum.real**2 + spectrum.imag**2
    mel = power.astype(np.float32) @ filter_bank()
    log = np.log10(np.maximum(mel, np.float32(1e-10)))
    log = np.maximum(log, log.max() - 8.0)
    return ((log + 4.0) / 4.0).T.astype(np.float32)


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
