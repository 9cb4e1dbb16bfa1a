#!/usr/bin/python3
"""Writes the Parakeet front end: the log-mel feature graph (ONNX, opset 17) that turns 16 kHz samples into the
128-band features of NVIDIA NeMo's preprocessing that the Parakeet TDT encoders expect.

Inputs "waveforms" (float [B, N]) and "waveforms_lens" (int64 [B], clamped to 0..N); outputs "features" (float
[B, 128, T], T = N // 160 + 1) and "features_lens" (int64 [B], lens // 160). Per row: pre-emphasis
y[n] = x[n] - 0.97 x[n-1]; samples from lens on set to 0; 256 zeros on each side; an STFT (in 64-bit floats) of
512-sample frames every 160 samples under a symmetric Hann window of 400 samples centred in the frame; power;
the area-normalised Slaney mel bank (0..8 kHz); ln(x + 2^-24); then per band, over the valid frames t < n
(n = features_lens), (x - mean) / (sqrt(sum((x - mean)^2) / (n - 1)) + 1e-5). Frames t >= n are 0, and all
frames are 0 when n <= 1, where no deviation can be taken.

Usage: parakeet_logmel.py OUT.onnx
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy); the Slaney mel bank is whisper_features.py's.
"""
import math
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper

from whisper_features import const, mel_bank

N_FFT = 512
WINDOW = 400
HOP = 160
MELS = 128
PAD = 256
PREEMPHASIS = 0.97
LOG_GUARD = 2.0**-24
STD_GUARD = 1e-5


def window() -> np.ndarray:
    n = np.arange(WINDOW, dtype=np.float64)
    hann = 0.5 - 0.5 * np.cos(2.0 * math.pi * n / (WINDOW - 1))
    side = (N_FFT - WINDOW) // 2
    return np.concatenate([np.zeros(side), hann, np.zeros(side)])


def build() -> onnx.ModelProto:
    inits = [
        const("zero_i64", np.array(0, dtype=np.int64)),
        const("one_i64", np.array(1, dtype=np.int64)),
        const("hop_i64", np.array(HOP, dtype=np.int64)),
        const("index_0", np.array([0], dtype=np.int64)),
        const("index_1", np.array([1], dtype=np.int64)),
        const("axis_1", np.array([1], dtype=np.int64)),
        const("axis_2", np.array([2], dtype=np.int64)),
        const("axes_1_2", np.array([1, 2], dtype=np.int64)),
        const("minus_one_end", np.array([-1], dtype=np.int64)),
        const("edge_pads", np.array([0, PAD, 0, PAD], dtype=np.int64)),
        const("lag_pads", np.array([0, 1, 0, 0], dtype=np.int64)),
        const("zero_f32", np.array(0.0, dtype=np.float32)),
        const("one_f32", np.array(1.0, dtype=np.float32)),
        const("preemphasis", np.array(PREEMPHASIS, dtype=np.float32)),
        const("frame_length", np.array(N_FFT, dtype=np.int64)),
        const("window", window()),
        const("mel_bank", mel_bank(MELS, N_FFT)),
        const("log_guard", np.array(LOG_GUARD, dtype=np.float32)),
        const("std_guard", np.array(STD_GUARD, dtype=np.float32)),
    ]
    n = helper.make_node
    nodes = [
        # Valid lengths, clamped to the row length.
        n("Shape", ["waveforms"], ["wave_shape"]),
        n("Gather", ["wave_shape", "one_i64"], ["samples"], axis=0),
        n("Max", ["waveforms_lens", "zero_i64"], ["lens_low"]),
        n("Min", ["lens_low", "samples"], ["lens"]),
        # Pre-emphasis: the row shifted right by one sample, with a zero in front.
        n("Pad", ["waveforms", "lag_pads", "zero_f32"], ["lag_padded"], mode="constant"),
        n("Slice", ["lag_padded", "index_0", "minus_one_end", "axis_1"], ["lagged"]),
        n("Mul", ["lagged", "preemphasis"], ["lagged_scaled"]),
        n("Sub", ["waveforms", "lagged_scaled"], ["emphasised"]),
        # Samples at and after the valid length become zero.
        n("Range", ["zero_i64", "samples", "one_i64"], ["sample_index"]),
        n("Unsqueeze", ["lens", "axis_1"], ["lens_column"]),
        n("Less", ["sample_index", "lens_column"], ["sample_valid"]),
        n("Where", ["sample_valid", "emphasised", "zero_f32"], ["masked"]),
        # Zeros at both edges, then the power spectrum in 64-bit floats.
        n("Pad", ["masked", "edge_pads", "zero_f32"], ["padded"], mode="constant"),
        n("Cast", ["padded"], ["padded64"], to=TensorProto.DOUBLE),
        n("Unsqueeze", ["padded64", "axis_2"], ["signal"]),
        n("STFT", ["signal", "hop_i64", "window", "frame_length"], ["spectrum"], onesided=1),
        n("ReduceSumSquare", ["spectrum"], ["power64"], axes=[3], keepdims=0),
        n("Cast", ["power64"], ["power"], to=TensorProto.FLOAT),
        n("MatMul", ["power", "mel_bank"], ["mel"]),
        n("Add", ["mel", "log_guard"], ["guarded"]),
        n("Log", ["guarded"], ["log_mel"]),
        n("Transpose", ["log_mel"], ["bands"], perm=[0, 2, 1]),
        # Valid frames and their count.
        n("Div", ["lens", "hop_i64"], ["features_lens"]),
        n("Shape", ["bands"], ["band_shape"]),
        n("Gather", ["band_shape", "axis_2"], ["frame_count"], axis=0),
        n("Squeeze", ["frame_count", "index_0"], ["frames"]),
        n("Range", ["zero_i64", "frames", "one_i64"], ["frame_index"]),
        n("Unsqueeze", ["features_lens", "axes_1_2"], ["valid_count"]),
        n("Less", ["frame_index", "valid_count"], ["frame_valid"]),
        n("Cast", ["frame_valid"], ["frame_weight"], to=TensorProto.FLOAT),
        n("Cast", ["valid_count"], ["count"], to=TensorProto.FLOAT),
        # Mean and sample deviation over the valid frames; the divisors are kept at 1 or more so that no row
        # becomes NaN, and rows with fewer than two frames are zeroed below.
        n("Mul", ["bands", "frame_weight"], ["valid_bands"]),
        n("ReduceSum", ["valid_bands", "axis_2"], ["band_sum"], keepdims=1),
        n("Max", ["count", "one_f32"], ["mean_divisor"]),
        n("Div", ["band_sum", "mean_divisor"], ["mean"]),
        n("Sub", ["bands", "mean"], ["centred"]),
        n("Mul", ["centred", "frame_weight"], ["valid_centred"]),
        n("Mul", ["valid_centred", "valid_centred"], ["squares"]),
        n("ReduceSum", ["squares", "axis_2"], ["square_sum"], keepdims=1),
        n("Sub", ["count", "one_f32"], ["count_less_one"]),
        n("Max", ["count_less_one", "one_f32"], ["variance_divisor"]),
        n("Div", ["square_sum", "variance_divisor"], ["variance"]),
        n("Sqrt", ["variance"], ["deviation"]),
        n("Add", ["deviation", "std_guard"], ["scale"]),
        n("Div", ["centred", "scale"], ["normalised"]),
        n("Greater", ["valid_count", "one_i64"], ["enough_frames"]),
        n("And", ["frame_valid", "enough_frames"], ["keep"]),
        n("Where", ["keep", "normalised", "zero_f32"], ["features"]),
    ]
    graph = helper.make_graph(
        nodes,
        "parakeet_logmel",
        [
            helper.make_tensor_value_info("waveforms", TensorProto.FLOAT, ["B", "N"]),
            helper.make_tensor_value_info("waveforms_lens", TensorProto.INT64, ["B"]),
        ],
        [
            helper.make_tensor_value_info("features", TensorProto.FLOAT, ["B", MELS, "T"]),
            helper.make_tensor_value_info("features_lens", TensorProto.INT64, ["B"]),
        ],
        initializer=inits,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="tavro")
    model.ir_version = 8
    model.doc_string = "log-mel feature extractor of the Parakeet TDT recognizer (128 mels, 10 ms hop)"
    onnx.checker.check_model(model, full_check=True)
    return model


def main() -> None:
    if len(sys.argv) != 2:
        sys.exit("usage: parakeet_logmel.py OUT.onnx")
    onnx.save(build(), sys.argv[1])


if __name__ == "__main__":
    main()
