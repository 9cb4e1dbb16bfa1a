"""Whisper's log-mel features computed with plain numpy and nothing taken from the graphs
(tools/graphs/whisper_features.py): padding and framing by hand, numpy's real FFT, and the mel filter bank built
again from its definition with loops. Used by the scripts that write test vectors for the graphs,
tools/graphs/logmel_reference.py and tools/graphs/whisper_logmel_reference.py; the filter bank also by
tools/graphs/parakeet_logmel_reference.py.

Imported by those scripts from their own folder, with Debian's /usr/bin/python3 (python3-numpy).
"""
import math

import numpy as np

RATE = 16000
N_FFT = 400
HOP = 160


def slaney_mel(hz: float) -> float:
    if hz < 1000.0:
        return 3.0 * hz / 200.0
    return 15.0 + 27.0 * math.log(hz / 1000.0) / math.log(6.4)


def slaney_hz(mel: float) -> float:
    if mel < 15.0:
        return 200.0 * mel / 3.0
    return 1000.0 * math.exp(math.log(6.4) * (mel - 15.0) / 27.0)


def filter_bank(mels: int, n_fft: int = N_FFT) -> np.ndarray:
    """[n_fft/2 + 1, mels] in 64-bit floats: Slaney's triangles from 0 Hz to 8 kHz, each of area 1 in Hz."""
    bins = n_fft // 2 + 1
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


def features(wave: np.ndarray, samples: int, mels: int, cut: bool, mel_dtype) -> np.ndarray:
    """[mels, frames] features of `wave` padded with zeros to `samples` samples (with `cut`, a longer wave is
    cut to its first `samples`; without, it keeps its length). The power spectrum is taken in 64-bit floats, and
    its product with the filter bank, the logarithms and the scaling in `mel_dtype`."""
    kept = wave[:samples] if cut else wave
    x = np.zeros(max(samples, len(kept)), dtype=np.float64)
    x[: len(kept)] = kept
    half = N_FFT // 2
    x = np.concatenate([x[half:0:-1], x, x[-2 : -half - 2 : -1]])
    window = np.array([0.5 - 0.5 * math.cos(2 * math.pi * i / N_FFT) for i in range(N_FFT)])
    frames = 1 + (len(x) - N_FFT) // HOP - 1  # the last frame is dropped
    power = np.empty((frames, N_FFT // 2 + 1), dtype=np.float64)
    for f in range(frames):
        spectrum = np.fft.rfft(x[f * HOP : f * HOP + N_FFT] * window)
        power[f] = spectrum.real**2 + spectrum.imag**2
    mel = power.astype(mel_dtype) @ filter_bank(mels).astype(mel_dtype)
    log = np.log10(np.maximum(mel, mel_dtype(1e-10)))
    log = np.maximum(log, log.max() - 8.0)
    return ((log + 4.0) / 4.0).T.astype(np.float32)
