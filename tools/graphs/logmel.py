#!/usr/bin/python3
"""Writes the program's log-mel feature graph (ONNX, opset 17), the front end of models built on Whisper's
features (the end-of-turn model's 8 s, 80 mels).

Inputs "waveforms" (float [batch, N]) and "waveforms_lens" (int64 [batch]); outputs "features"
(float [batch, mels, frames]) and "features_lens" (int64 [batch], always 3000). The waveform is padded with zeros
at its end to --samples samples (longer input keeps its length), reflect-padded by n_fft/2 on each side and taken
to 64-bit floats; a short-time Fourier transform with a periodic Hann window of n_fft samples and a hop of 160
follows, its last frame is dropped, the power of each bin is taken and, back in 32-bit floats, multiplied by the
Slaney-normalised mel filter bank (up to 8 kHz); the result is clipped below at 1e-10, turned into base-10
logarithms, raised to at least (its maximum - 8), mapped to (x + 4) / 4 and transposed to [batch, mels, frames].
"waveforms_lens" is accepted and not used: every row is treated as one whole waveform.

Usage: logmel.py OUT.onnx [--samples 128000] [--mels 80]
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy); the graph is built by whisper_features.py.
"""
import argparse

import onnx

import whisper_features


def build(samples: int, n_mels: int) -> onnx.ModelProto:
    """The turn graph keeps input longer than `samples` whole and transforms in 64-bit floats."""
    return whisper_features.build(samples, n_mels, cut=False, wide=True, name="logmel", batch="batch",
                                  doc="log-mel spectrogram feature extractor for Whisper models")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--samples", type=int, default=128000)
    parser.add_argument("--mels", type=int, default=80)
    args = parser.parse_args()
    onnx.save(build(args.samples, args.mels), args.out)


if __name__ == "__main__":
    main()
