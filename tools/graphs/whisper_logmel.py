#!/usr/bin/python3
"""Writes Whisper's front end: the log-mel feature graph (ONNX, opset 17) that turns 16 kHz samples into the
features of one 30 s window, with 80 or 128 mel bands.

Inputs "waveforms" (float [B, N]) and "waveforms_lens" (int64 [B], accepted and not used); outputs "features"
(float [B, mels, 3000]) and "features_lens" (int64 [B], always 3000). Per row: zeros at the end up to 480,000
samples, a longer row cut to its first 480,000; 200 reflected samples at both ends; a short-time Fourier
transform of 400-sample frames every 160 samples under a periodic Hann window (in 64-bit floats for 80 bands,
in 32-bit floats for 128); the last frame dropped; the power of each bin (in 32-bit floats) times the Slaney mel
bank with Slaney area normalisation over 0..8 kHz; clipped below at 1e-10; log10; raised to at least the row's
maximum - 8; (x + 4) / 4; transposed to [B, mels, 3000].

Usage: whisper_logmel.py OUT.onnx --mels 80|128
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy); the graph is built by whisper_features.py.
"""
import argparse

import onnx

import whisper_features

SAMPLES = 480000


def build(mels: int) -> onnx.ModelProto:
    """Exactly 480,000 samples; the 80-band graph transforms in 64-bit floats."""
    return whisper_features.build(SAMPLES, mels, cut=True, wide=mels == 80, name=f"whisper_logmel_{mels}", batch="B",
                                  doc=f"log-mel features of a 30 s window for the Whisper recognizer ({mels} mels)")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--mels", type=int, choices=[80, 128], required=True)
    args = parser.parse_args()
    onnx.save(build(args.mels), args.out)


if __name__ == "__main__":
    main()
