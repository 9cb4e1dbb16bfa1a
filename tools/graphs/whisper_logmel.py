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
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy).
"""
import argparse
import math

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

RATE = 16000
N_FFT = 400
HOP = 160
SAMPLES = 480000
FRAMES = 3000


def slaney_mel(hz):
    hz = np.asarray(hz, dtype=np.float64)
    return np.where(hz < 1000.0, 3.0 * hz / 200.0, 15.0 + np.log(np.maximum(hz, 1e-300) / 1000.0) / (math.log(6.4) / 27.0))


def slaney_hz(mel):
    mel = np.asarray(mel, dtype=np.float64)
    return np.where(mel < 15.0, 200.0 * mel / 3.0, 1000.0 * np.exp((mel - 15.0) * (math.log(6.4) / 27.0)))


def mel_bank(mels: int) -> np.ndarray:
    """[201, mels]: filter m rises from h[m] to h[m+1], falls to h[m+2], scaled by 2 / (h[m+2] - h[m])."""
    edges = slaney_hz(np.linspace(slaney_mel(0.0), slaney_mel(8000.0), mels + 2))
    freqs = np.linspace(0.0, RATE / 2, N_FFT // 2 + 1)
    lower, centre, upper = edges[:-2, None], edges[1:-1, None], edges[2:, None]
    rise = (freqs[None, :] - lower) / (centre - lower)
    fall = (upper - freqs[None, :]) / (upper - centre)
    weights = np.maximum(0.0, np.minimum(rise, fall)) * (2.0 / (upper - lower))
    return weights.T.astype(np.float32)


def const(name, value):
    return numpy_helper.from_array(np.asarray(value), name=name)


def build(mels: int) -> onnx.ModelProto:
    wide = mels == 80  # the 80-band graph transforms in 64-bit floats
    float_type = np.float64 if wide else np.float32
    half = N_FFT // 2
    n_hann = np.arange(N_FFT, dtype=np.float64)
    inits = [
        const("target_len", np.array([SAMPLES], dtype=np.int64)),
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
        const("window", (0.5 - 0.5 * np.cos(2.0 * math.pi * n_hann / N_FFT)).astype(float_type)),
        const("mel_bank", mel_bank(mels)),
        const("floor", np.array(1e-10, dtype=np.float32)),
        const("ln10", np.array(math.log(10.0), dtype=np.float32)),
        const("range", np.array(8.0, dtype=np.float32)),
        const("four", np.array(4.0, dtype=np.float32)),
    ]
    n = helper.make_node
    nodes = [
        # Exactly 480,000 samples: zeros at the end, or the first 480,000.
        n("Shape", ["waveforms"], ["wave_shape"]),
        n("Slice", ["wave_shape", "one_i64", "two_i64"], ["wave_len"]),
        n("Sub", ["target_len", "wave_len"], ["missing"]),
        n("Max", ["missing", "zero_i64"], ["tail"]),
        n("Concat", ["zeros_2_i64", "zero_i64", "tail"], ["tail_pads"], axis=0),
        n("Pad", ["waveforms", "tail_pads", "zero_f32"], ["padded"], mode="constant"),
        n("Slice", ["padded", "zero_i64", "target_len", "one_i64"], ["window_samples"]),
        # Centred frames.
        n("Pad", ["window_samples", "reflect_pads"], ["reflected"], mode="reflect"),
    ]
    if wide:
        nodes.append(n("Cast", ["reflected"], ["signal_2d"], to=TensorProto.DOUBLE))
    else:
        nodes.append(n("Identity", ["reflected"], ["signal_2d"]))
    nodes += [
        n("Unsqueeze", ["signal_2d", "last_axis"], ["signal"]),
        n("STFT", ["signal", "hop", "window", "frame_length"], ["spectrum"], onesided=1),
        n("Slice", ["spectrum", "zero_i64", "minus_one_i64", "one_i64"], ["frames"]),
        n("ReduceSumSquare", ["frames"], ["power_wide"], axes=[3], keepdims=0),
    ]
    if wide:
        nodes.append(n("Cast", ["power_wide"], ["power"], to=TensorProto.FLOAT))
    else:
        nodes.append(n("Identity", ["power_wide"], ["power"]))
    nodes += [
        n("MatMul", ["power", "mel_bank"], ["mel"]),
        n("Max", ["mel", "floor"], ["clipped"]),
        n("Log", ["clipped"], ["ln"]),
        n("Div", ["ln", "ln10"], ["log10"]),
        n("ReduceMax", ["log10"], ["peak"], axes=[1, 2], keepdims=1),
        n("Sub", ["peak", "range"], ["low"]),
        n("Max", ["log10", "low"], ["ranged"]),
        n("Add", ["ranged", "four"], ["shifted"]),
        n("Div", ["shifted", "four"], ["scaled"]),
        n("Transpose", ["scaled"], ["features"], perm=[0, 2, 1]),
        n("Slice", ["wave_shape", "zero_i64", "one_i64"], ["batch"]),
        n("ConstantOfShape", ["batch"], ["features_lens"],
          value=numpy_helper.from_array(np.array([FRAMES], dtype=np.int64))),
    ]
    graph = helper.make_graph(
        nodes,
        f"whisper_logmel_{mels}",
        [
            helper.make_tensor_value_info("waveforms", TensorProto.FLOAT, ["B", "N"]),
            helper.make_tensor_value_info("waveforms_lens", TensorProto.INT64, ["B"]),
        ],
        [
            helper.make_tensor_value_info("features", TensorProto.FLOAT, ["B", mels, FRAMES]),
            helper.make_tensor_value_info("features_lens", TensorProto.INT64, ["B"]),
        ],
        initializer=inits,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="tavro")
    model.ir_version = 8
    model.doc_string = f"log-mel features of a 30 s window for the Whisper recogniser ({mels} mels)"
    onnx.checker.check_model(model, full_check=True)
    return model


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out")
    parser.add_argument("--mels", type=int, choices=[80, 128], required=True)
    args = parser.parse_args()
    onnx.save(build(args.mels), args.out)


if __name__ == "__main__":
    main()
