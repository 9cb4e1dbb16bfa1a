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
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy).
"""
import argparse
import math

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

SAMPLE_RATE = 16000
N_FFT = 400
HOP = 160
FMAX = 8000.0


def hz_to_mel(hz):
    """The Slaney mel scale: linear below 1 kHz, logarithmic above."""
    hz = np.asarray(hz, dtype=np.float64)
    f_sp = 200.0 / 3
    min_log_hz = 1000.0
    min_log_mel = min_log_hz / f_sp
    logstep = math.log(6.4) / 27.0
    return np.where(hz >= min_log_hz, min_log_mel + np.log(np.maximum(hz, 1e-300) / min_log_hz) / logstep, hz / f_sp)


def mel_to_hz(mel):
    mel = np.asarray(mel, dtype=np.float64)
    f_sp = 200.0 / 3
    min_log_hz = 1000.0
    min_log_mel = min_log_hz / f_sp
    logstep = math.log(6.4) / 27.0
    return np.where(mel >= min_log_mel, min_log_hz * np.exp(logstep * (mel - min_log_mel)), f_sp * mel)


def mel_filters(n_mels: int) -> np.ndarray:
    """The [n_fft/2 + 1, n_mels] Slaney-normalised triangular filter bank from 0 Hz to 8 kHz."""
    bins = N_FFT // 2 + 1
    fft_freqs = np.linspace(0.0, SAMPLE_RATE / 2, bins)
    mel_points = mel_to_hz(np.linspace(hz_to_mel(0.0), hz_to_mel(FMAX), n_mels + 2))
    widths = np.diff(mel_points)
    ramps = mel_points[:, None] - fft_freqs[None, :]
    weights = np.zeros((n_mels, bins), dtype=np.float64)
    for i in range(n_mels):
        lower = -ramps[i] / widths[i]
        upper = ramps[i + 2] / widths[i + 1]
        weights[i] = np.maximum(0.0, np.minimum(lower, upper))
    weights *= (2.0 / (mel_points[2 : n_mels + 2] - mel_points[:n_mels]))[:, None]
    return weights.T.astype(np.float32)


def hann_periodic() -> np.ndarray:
    n = np.arange(N_FFT, dtype=np.float64)
    return 0.5 - 0.5 * np.cos(2.0 * math.pi * n / N_FFT)


def const(name, array):
    return numpy_helper.from_array(np.asarray(array), name=name)


def build(samples: int, n_mels: int) -> onnx.ModelProto:
    half = N_FFT // 2
    inits = [
        const("target_len", np.array([samples], dtype=np.int64)),
        const("zero_i64", np.array([0], dtype=np.int64)),
        const("one_i64", np.array([1], dtype=np.int64)),
        const("two_i64", np.array([2], dtype=np.int64)),
        const("minus_one_i64", np.array([-1], dtype=np.int64)),
        const("zeros_2_i64", np.array([0, 0], dtype=np.int64)),
        const("zero_f32", np.array(0.0, dtype=np.float32)),
        const("reflect_pads", np.array([0, half, 0, half], dtype=np.int64)),
        const("last_axis", np.array([2], dtype=np.int64)),
        const("hop", np.array(HOP, dtype=np.int64)),
        const("frame_length", np.array(N_FFT, dtype=np.int64)),
        const("window", hann_periodic()),
        const("mel_filters", mel_filters(n_mels)),
        const("floor", np.array(1e-10, dtype=np.float32)),
        const("ln10", np.array(math.log(10.0), dtype=np.float32)),
        const("range_db", np.array(8.0, dtype=np.float32)),
        const("four", np.array(4.0, dtype=np.float32)),
    ]
    n = helper.make_node
    nodes = [
        # Zeros at the end up to the target length.
        n("Shape", ["waveforms"], ["wave_shape"]),
        n("Slice", ["wave_shape", "one_i64", "two_i64"], ["wave_len"]),
        n("Sub", ["target_len", "wave_len"], ["missing"]),
        n("Max", ["missing", "zero_i64"], ["tail"]),
        n("Concat", ["zeros_2_i64", "zero_i64", "tail"], ["tail_pads"], axis=0),
        n("Pad", ["waveforms", "tail_pads", "zero_f32"], ["padded"], mode="constant"),
        # Centred frames: reflect by half a window on each side, then 64-bit floats.
        n("Pad", ["padded", "reflect_pads"], ["reflected"], mode="reflect"),
        n("Cast", ["reflected"], ["signal_2d"], to=TensorProto.DOUBLE),
        n("Unsqueeze", ["signal_2d", "last_axis"], ["signal"]),
        n("STFT", ["signal", "hop", "window", "frame_length"], ["spectrum"], onesided=1),
        # Whisper's features drop the last frame.
        n("Slice", ["spectrum", "zero_i64", "minus_one_i64", "one_i64"], ["frames"]),
        n("ReduceSumSquare", ["frames"], ["power64"], axes=[3], keepdims=0),
        n("Cast", ["power64"], ["power"], to=TensorProto.FLOAT),
        n("MatMul", ["power", "mel_filters"], ["mel"]),
        n("Max", ["mel", "floor"], ["clipped"]),
        n("Log", ["clipped"], ["ln"]),
        n("Div", ["ln", "ln10"], ["log10"]),
        n("ReduceMax", ["log10"], ["peak"], axes=[1, 2], keepdims=1),
        n("Sub", ["peak", "range_db"], ["low"]),
        n("Max", ["log10", "low"], ["ranged"]),
        n("Add", ["ranged", "four"], ["shifted"]),
        n("Div", ["shifted", "four"], ["scaled"]),
        n("Transpose", ["scaled"], ["features"], perm=[0, 2, 1]),
        # The length output keeps the value every caller of this graph has always seen.
        n("Slice", ["wave_shape", "zero_i64", "one_i64"], ["batch"]),
        n("ConstantOfShape", ["batch"], ["features_lens"],
          value=numpy_helper.from_array(np.array([3000], dtype=np.int64))),
    ]
    graph = helper.make_graph(
        nodes,
        "logmel",
        [
            helper.make_tensor_value_info("waveforms", TensorProto.FLOAT, ["batch", "N"]),
            helper.make_tensor_value_info("waveforms_lens", TensorProto.INT64, ["batch"]),
        ],
        [
            helper.make_tensor_value_info("features", TensorProto.FLOAT, ["batch", n_mels, "T"]),
            helper.make_tensor_value_info("features_lens", TensorProto.INT64, ["batch"]),
        ],
        initializer=inits,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="tavro")
    model.ir_version = 8
    model.doc_string = "log-mel spectrogram feature extractor for Whisper models"
    onnx.checker.check_model(model, full_check=True)
    return model


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--samples", type=int, default=128000)
    parser.add_argument("--mels", type=int, default=80)
    args = parser.parse_args()
    onnx.save(build(args.samples, args.mels), args.out)


if __name__ == "__main__":
    main()
