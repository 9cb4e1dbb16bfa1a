"""Whisper's log-mel feature graph (ONNX, opset 17), built for the scripts that write one: tools/graphs/logmel.py
(the end-of-turn model's 8 s) and tools/graphs/whisper_logmel.py (Whisper's 30 s); the Slaney mel bank also
serves tools/graphs/parakeet_logmel.py.

The graph has inputs "waveforms" (float [batch, N]) and "waveforms_lens" (int64 [batch], accepted and not used:
every row is one whole waveform) and outputs "features" (float [batch, mels, frames]) and "features_lens" (int64
[batch], always 3000). Per row: zeros at the end up to the target length (with `cut`, a longer row is cut to its
first target-length samples; without, it keeps its length); n_fft/2 reflected samples at both ends; a short-time
Fourier transform of 400-sample frames every 160 samples under a periodic Hann window (in 64-bit floats when
`wide`, else in 32-bit floats); the last frame dropped; the power of each bin, in 32-bit floats, times the
Slaney mel bank with Slaney area normalisation over 0..8 kHz; clipped below at 1e-10; log10; raised to at least
the row's maximum - 8; (x + 4) / 4; transposed to [batch, mels, frames].

Imported by those scripts from their own folder, with Debian's /usr/bin/python3 (python3-onnx, python3-numpy).
"""
import math

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

RATE = 16000
N_FFT = 400
HOP = 160
FMAX = 8000.0
LENS = 3000  # the value of "features_lens": the frames of a 30 s window


def slaney_mel(hz):
    """The Slaney mel scale: linear below 1 kHz, logarithmic above."""
    hz = np.asarray(hz, dtype=np.float64)
    logarithmic = 15.0 + np.log(np.maximum(hz, 1e-300) / 1000.0) / (math.log(6.4) / 27.0)
    return np.where(hz < 1000.0, 3.0 * hz / 200.0, logarithmic)


def slaney_hz(mel):
    mel = np.asarray(mel, dtype=np.float64)
    return np.where(mel < 15.0, 200.0 * mel / 3.0, 1000.0 * np.exp((mel - 15.0) * (math.log(6.4) / 27.0)))


def mel_bank(mels: int, n_fft: int = N_FFT) -> np.ndarray:
    """[n_fft/2 + 1, mels]: filter m rises from h[m] to h[m+1], falls to h[m+2], scaled by 2 / (h[m+2] - h[m]),
    with the h evenly spaced on the Slaney scale from 0 Hz to 8 kHz."""
    edges = slaney_hz(np.linspace(slaney_mel(0.0), slaney_mel(FMAX), mels + 2))
    freqs = np.arange(n_fft // 2 + 1, dtype=np.float64) * RATE / n_fft
    lower, centre, upper = edges[:-2, None], edges[1:-1, None], edges[2:, None]
    rise = (freqs[None, :] - lower) / (centre - lower)
    fall = (upper - freqs[None, :]) / (upper - centre)
    weights = np.maximum(0.0, np.minimum(rise, fall)) * (2.0 / (upper - lower))
    return weights.T.astype(np.float32)


def hann_periodic(dtype) -> np.ndarray:
    n = np.arange(N_FFT, dtype=np.float64)
    return (0.5 - 0.5 * np.cos(2.0 * math.pi * n / N_FFT)).astype(dtype)


def const(name, value):
    return numpy_helper.from_array(np.asarray(value), name=name)


def build(samples: int, mels: int, *, cut: bool, wide: bool, name: str, batch: str, doc: str) -> onnx.ModelProto:
    """The graph for `samples` target samples and `mels` bands; the frames of "features" are fixed when `cut`.
    `name`, `batch` (the name of the batch dimension) and `doc` only label the model."""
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
        const("window", hann_periodic(np.float64 if wide else np.float32)),
        const("mel_bank", mel_bank(mels)),
        const("floor", np.array(1e-10, dtype=np.float32)),
        const("ln10", np.array(math.log(10.0), dtype=np.float32)),
        const("range", np.array(8.0, dtype=np.float32)),
        const("four", np.array(4.0, dtype=np.float32)),
    ]
    n = helper.make_node

    def cast(x, y, to):
        """From the framing to the power in 64-bit floats when wide, else all in 32-bit floats."""
        return n("Cast", [x], [y], to=to) if wide else n("Identity", [x], [y])

    nodes = [
        # Zeros at the end up to the target length.
        n("Shape", ["waveforms"], ["wave_shape"]),
        n("Slice", ["wave_shape", "one_i64", "two_i64"], ["wave_len"]),
        n("Sub", ["target_len", "wave_len"], ["missing"]),
        n("Max", ["missing", "zero_i64"], ["tail"]),
        n("Concat", ["zeros_2_i64", "zero_i64", "tail"], ["tail_pads"], axis=0),
        n("Pad", ["waveforms", "tail_pads", "zero_f32"], ["padded"], mode="constant"),
    ]
    if cut:
        # Exactly the target length: a longer row keeps its first samples.
        nodes.append(n("Slice", ["padded", "zero_i64", "target_len", "one_i64"], ["window_samples"]))
    nodes += [
        # Centred frames.
        n("Pad", ["window_samples" if cut else "padded", "reflect_pads"], ["reflected"], mode="reflect"),
        cast("reflected", "signal_2d", TensorProto.DOUBLE),
        n("Unsqueeze", ["signal_2d", "last_axis"], ["signal"]),
        n("STFT", ["signal", "hop", "window", "frame_length"], ["spectrum"], onesided=1),
        # Whisper's features drop the last frame.
        n("Slice", ["spectrum", "zero_i64", "minus_one_i64", "one_i64"], ["frames"]),
        n("ReduceSumSquare", ["frames"], ["power_wide"], axes=[3], keepdims=0),
        cast("power_wide", "power", TensorProto.FLOAT),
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
        # The length output keeps the value every caller of these graphs has always seen.
        n("Slice", ["wave_shape", "zero_i64", "one_i64"], ["batch"]),
        n("ConstantOfShape", ["batch"], ["features_lens"],
          value=numpy_helper.from_array(np.array([LENS], dtype=np.int64))),
    ]
    graph = helper.make_graph(
        nodes,
        name,
        [
            helper.make_tensor_value_info("waveforms", TensorProto.FLOAT, [batch, "N"]),
            helper.make_tensor_value_info("waveforms_lens", TensorProto.INT64, [batch]),
        ],
        [
            helper.make_tensor_value_info("features", TensorProto.FLOAT, [batch, mels, samples // HOP if cut else "T"]),
            helper.make_tensor_value_info("features_lens", TensorProto.INT64, [batch]),
        ],
        initializer=inits,
    )
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)], producer_name="tavro")
    model.ir_version = 8
    model.doc_string = doc
    onnx.checker.check_model(model, full_check=True)
    return model
