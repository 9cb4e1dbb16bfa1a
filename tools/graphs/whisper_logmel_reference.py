#!/usr/bin/python3
"""Writes test vectors for Whisper's feature graphs (tools/graphs/whisper_logmel.py), computed with plain numpy
in 64-bit floats and nothing taken from the graph: padding and framing by hand, numpy's real FFT, and the mel
filter bank built again from its definition with loops.

For each case and band count it writes <dir>/<case>.input.f32 (the waveform) and <dir>/<case>.<mels>.f32
(mels x 3000 features, row-major), raw little-endian 32-bit floats. Cases: "short" (3.2 s of tones, a chirp and
noise, padded to 30 s by the graph) and "long" (31 s, of which the graph keeps the first 30 s; its last second is
loud noise that must have no effect).

Usage: whisper_logmel_reference.py OUT_DIR
"""
import math
import os
import sys

import numpy as np

RATE = 16000
N_FFT = 400
HOP = 160
SAMPLES = 480000


def slaney_mel(hz: float) -> float:
    if hz < 1000.0:
        return 3.0 * hz / 200.0
    return 15.0 + 27.0 * math.log(hz / 1000.0) / math.log(6.4)


def slaney_hz(mel: float) -> float:
    if mel < 15.0:
        return 200.0 * mel / 3.0
    return 1000.0 * math.exp(math.log(6.4) * (mel - 15.0) / 27.0)


def filter_bank(mels: int) -> np.ndarray:
    bins = N_FFT // 2 + 1
    top = slaney_mel(8000.0)
    edges = [slaney_hz(top * k / (mels + 1)) for k in range(mels + 2)]
    bank = np.zeros((bins, mels), dtype=np.float64)
    for m in range(mels):
        lo, mid, hi = edges[m], edges[m + 1], edges[m + 2]
        for b in range(bins):
            f = b * (RATE / 2) / (bins - 1)
            if lo < f < hi:
                bank[b, m] = min((f - lo) / (mid - lo), (hi - f) / (hi - mid)) * 2.0 / (hi - lo)
    return bank


def features(wave: np.ndarray, mels: int) -> np.ndarray:
    x = np.zeros(SAMPLES, dtype=np.float64)
    kept = wave[:SAMPLES]
    x[: len(kept)] = kept
    half = N_FFT // 2
    x = np.concatenate([x[half:0:-1], x, x[-2 : -half - 2 : -1]])
    window = np.array([0.5 - 0.5 * math.cos(2 * math.pi * i / N_FFT) for i in range(N_FFT)])
    frames = 1 + (len(x) - N_FFT) // HOP - 1  # the last frame is dropped
    power = np.empty((frames, N_FFT // 2 + 1), dtype=np.float64)
    for f in range(frames):
        spectrum = np.fft.rfft(x[f * HOP : f * HOP + N_FFT] * window)
        power[f] = spectrum.real**2 + spectrum.imag**2
    log = np.log10(np.maximum(power @ filter_bank(mels), 1e-10))
    log = np.maximum(log, log.max() - 8.0)
    return ((log + 4.0) / 4.0).T.astype(np.float32)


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
