#!/usr/bin/python3
"""Writes the Silero voice-activity model (v5) as the program runs it: its 16 kHz graph alone, for one frame.

The published model holds two whole graphs, one per sample rate, under one If on the "sr" input (== 16000): each
run then goes through the If's subgraph, which costs about a quarter of a frame's time, and nearly a third after a
pause, when nothing of it is in the processor's caches. The graph written here is the If's 16 kHz branch moved
into the main graph, its outputs renamed to the model's.

That branch still decides at every run, from the shapes of its tensors, whether to squeeze a batch of one and
whether a state was given: five more Ifs, three of them nested in the one around the LSTM, each a subgraph run of
its own. The program always hands over one window of 576 samples (64 of context and a frame of 512) and a state
of 2 x 1 x 128, so those shapes are fixed here and everything that follows from them alone is worked out once:
the Shape nodes of tensors whose shapes are now known, the small integer arithmetic on them, and every If whose
condition that makes constant, replaced by the branch it takes. What is left are the same operators on the same
weights, so the same probabilities; other shapes are refused by the runtime. The "sr" input stays, unused, so
that callers bind what they bound before. The model's shape is checked first; another model stops the build.

Usage: silero_16k.py IN.onnx OUT.onnx
Run with Debian's /usr/bin/python3 (python3-onnx, python3-numpy).
"""
import sys

import numpy as np
import onnx
from onnx import helper, mapping, numpy_helper, shape_inference

# The shapes of one frame's inputs, as the program binds them.
FRAME_SHAPES = {"input": [1, 576], "state": [2, 1, 128]}


def single_rate(model: onnx.ModelProto) -> onnx.ModelProto:
    graph = model.graph
    kinds = [node.op_type for node in graph.node]
    if kinds != ["Constant", "Equal", "If", "Identity", "Identity"]:
        raise SystemExit(f"silero_16k.py: not the Silero v5 graph this expects: {kinds}")
    constant, equal, branch, *identities = graph.node
    if list(equal.input) != ["sr", constant.output[0]] or branch.input[0] != equal.output[0]:
        raise SystemExit("silero_16k.py: the model's If does not test its \"sr\" input")
    if int(numpy_helper.to_array(constant.attribute[0].t)) != 16000:
        raise SystemExit("silero_16k.py: the model's If does not test for 16000")
    then_branch = next(a.g for a in branch.attribute if a.name == "then_branch")
    nodes = list(then_branch.node)
    nodes += [helper.make_node("Identity", [inner.name], [outer]) for inner, outer in zip(then_branch.output, branch.output)]
    nodes += identities
    del graph.node[:]
    graph.node.extend(nodes)
    onnx.checker.check_model(model)
    return model


def attribute(node: onnx.NodeProto, name: str, default=None):
    for a in node.attribute:
        if a.name == name:
            return helper.get_attribute_value(a)
    return default


def axes_of(node: onnx.NodeProto, values: list):
    """The axes of a Squeeze or Unsqueeze: its second input (opset 13 on), else its attribute."""
    if len(values) > 1:
        return [int(a) for a in values[1].reshape(-1)]
    return list(attribute(node, "axes", []))


def evaluate(node: onnx.NodeProto, values: list):
    """The outputs of `node` on the constant `values` of its inputs, or None for an operator not worked out here.
    Only operators that move or compare values, or do integer shape arithmetic, so the result is exact."""
    kind = node.op_type
    if kind == "Identity":
        return [values[0]]
    if kind == "Gather":
        return [np.take(values[0], values[1], axis=attribute(node, "axis", 0))]
    if kind == "Squeeze":
        axes = axes_of(node, values)
        return [np.squeeze(values[0], axis=tuple(axes)) if axes else np.squeeze(values[0])]
    if kind == "Unsqueeze":
        out = values[0]
        for axis in sorted(a % (out.ndim + len(axes_of(node, values))) for a in axes_of(node, values)):
            out = np.expand_dims(out, axis)
        return [out]
    if kind == "Cast":
        return [values[0].astype(mapping.TENSOR_TYPE_TO_NP_TYPE[attribute(node, "to")])]
    if kind == "Equal":
        return [np.equal(values[0], values[1])]
    if kind == "Not":
        return [np.logical_not(values[0])]
    if kind == "Size":
        return [np.array(values[0].size, dtype=np.int64)]
    if kind == "Concat":
        return [np.concatenate(values, axis=attribute(node, "axis"))]
    if kind == "Reshape":
        shape = [d if d != 0 else values[0].shape[i] for i, d in enumerate(values[1].tolist())]
        return [values[0].reshape(shape)]
    if kind == "Transpose":
        return [np.transpose(values[0], attribute(node, "perm"))]
    if kind == "ConstantOfShape":
        fill = attribute(node, "value")
        fill = numpy_helper.to_array(fill) if fill is not None else np.zeros(1, dtype=np.float32)
        return [np.full(values[0].astype(np.int64).tolist(), fill.reshape(-1)[0], dtype=fill.dtype)]
    if kind == "Slice" and len(values) >= 3:
        starts, ends = values[1].tolist(), values[2].tolist()
        axes = values[3].tolist() if len(values) > 3 else list(range(len(starts)))
        steps = values[4].tolist() if len(values) > 4 else [1] * len(starts)
        index = [slice(None)] * values[0].ndim
        for s, e, a, k in zip(starts, ends, axes, steps):
            index[a] = slice(s, e, k)
        return [values[0][tuple(index)]]
    return None


def constant_node(name: str, value) -> onnx.NodeProto:
    return helper.make_node("Constant", [], [name], value=numpy_helper.from_array(np.asarray(value), name))


def static_shapes(model: onnx.ModelProto) -> dict:
    """Every tensor of the main graph whose shape shape inference knows in full."""
    inferred = shape_inference.infer_shapes(model)
    shapes = {}
    for info in list(inferred.graph.value_info) + list(inferred.graph.input) + list(inferred.graph.output):
        t = info.type.tensor_type
        if t.HasField("shape") and all(d.HasField("dim_value") for d in t.shape.dim):
            shapes[info.name] = [d.dim_value for d in t.shape.dim]
    return shapes


def fold_once(model: onnx.ModelProto) -> bool:
    """One pass over the main graph: Shape nodes of known shapes, constant arithmetic and Ifs of a constant
    condition replaced; then nodes that nothing uses dropped. Whether anything changed."""
    graph = model.graph
    shapes = static_shapes(model)
    constants = {t.name: numpy_helper.to_array(t) for t in graph.initializer}
    changed = False
    nodes = []
    for node in graph.node:
        if node.op_type == "Constant" and attribute(node, "value") is not None:
            constants[node.output[0]] = numpy_helper.to_array(attribute(node, "value"))
            nodes.append(node)
            continue
        if node.op_type == "Shape" and node.input[0] in shapes and not node.attribute:
            value = np.array(shapes[node.input[0]], dtype=np.int64)
            constants[node.output[0]] = value
            nodes.append(constant_node(node.output[0], value))
            changed = True
            continue
        if node.op_type == "If" and node.input[0] in constants:
            taken = "then_branch" if bool(np.asarray(constants[node.input[0]]).reshape(-1)[0]) else "else_branch"
            branch = attribute(node, taken)
            nodes += list(branch.node)
            nodes += [helper.make_node("Identity", [inner.name], [outer]) for inner, outer in zip(branch.output, node.output)]
            changed = True
            continue
        inputs = [name for name in node.input if name]
        if inputs and all(name in constants for name in inputs) and not any(a.type == onnx.AttributeProto.GRAPH for a in node.attribute):
            outputs = evaluate(node, [constants[name] for name in inputs])
            if outputs is not None:
                for name, value in zip(node.output, outputs):
                    constants[name] = value
                    nodes.append(constant_node(name, value))
                changed = True
                continue
        nodes.append(node)
    # Drop what no node and no graph output reads any more (in subgraphs too).
    def read_by(g: onnx.GraphProto, into: set):
        for n in g.node:
            into.update(n.input)
            for a in n.attribute:
                if a.type == onnx.AttributeProto.GRAPH:
                    read_by(a.g, into)
    while True:
        read = {o.name for o in graph.output}
        read_by(helper.make_graph(nodes, "read", [], []), read)
        kept = [n for n in nodes if any(o in read for o in n.output)]
        if len(kept) == len(nodes):
            break
        nodes = kept
        changed = True
    outputs = [o for n in nodes for o in n.output]
    if len(outputs) != len(set(outputs)):
        raise SystemExit("silero_16k.py: a branch moved into the graph reuses a name of the graph")
    del graph.node[:]
    graph.node.extend(nodes)
    return changed


# Operators that only give their input another shape: the data stays as it is, element for element.
RESHAPING = {"Identity", "Squeeze", "Unsqueeze", "Reshape", "Flatten"}


def reshapes_joined(model: onnx.ModelProto) -> None:
    """Each run of reshaping operators becomes one Reshape to the shape it ends with, or none when it ends with
    the shape it began with; a Gather of one constant index becomes a Slice of that index, and a mean over axes
    of one element each a Reshape, both joining the run after them. The shape-only steps around the LSTM's state
    (gather, unsqueeze; squeeze, unsqueeze, concat) and the mean over the decoder's one step were each a kernel of
    their own at every frame, and each costs more than its work after a pause, when its code is out of the
    processor's caches. The values themselves are untouched."""
    graph = model.graph
    shapes = static_shapes(model)
    constants = {n.output[0]: numpy_helper.to_array(attribute(n, "value")) for n in graph.node if n.op_type == "Constant"}
    nodes = []
    for node in graph.node:
        # A mean over axes of one element each (the decoder's over its single step) is its input, reshaped.
        if node.op_type == "ReduceMean" and node.input[0] in shapes and node.output[0] in shapes:
            if np.prod(shapes[node.input[0]]) == np.prod(shapes[node.output[0]]):
                nodes.append(helper.make_node("Reshape", [node.input[0], node.output[0] + "_shape"], [node.output[0]]))
                nodes.append(constant_node(node.output[0] + "_shape", np.array(shapes[node.output[0]], dtype=np.int64)))
                continue
        index = constants.get(node.input[1]) if node.op_type == "Gather" and len(node.input) > 1 else None
        if index is not None and index.ndim == 0 and node.input[0] in shapes and node.output[0] in shapes:
            axis = attribute(node, "axis", 0) % len(shapes[node.input[0]])
            k = int(index) % shapes[node.input[0]][axis]
            sliced = node.output[0] + "_slice"
            shapes[sliced] = [1 if i == axis else d for i, d in enumerate(shapes[node.input[0]])]
            bounds = [sliced + suffix for suffix in ("_starts", "_ends", "_axes")]
            nodes += [constant_node(name, np.array([v], dtype=np.int64)) for name, v in zip(bounds, (k, k + 1, axis))]
            nodes.append(helper.make_node("Slice", [node.input[0]] + bounds, [sliced]))
            nodes.append(helper.make_node("Reshape", [sliced, node.output[0] + "_shape"], [node.output[0]]))
            nodes.append(constant_node(node.output[0] + "_shape", np.array(shapes[node.output[0]], dtype=np.int64)))
            continue
        nodes.append(node)
    producer = {o: n for n in nodes for o in n.output}
    outputs = {o.name for o in graph.output}

    def source(name: str):
        """The tensor a run of reshapes ending in `name` starts from, and how many reshapes it has."""
        steps = 0
        while name in producer and producer[name].op_type in RESHAPING:
            name = producer[name].input[0]
            steps += 1
        return name, steps

    ends = set(outputs)
    for n in nodes:
        if n.op_type not in RESHAPING:
            ends.update(i for i in n.input if i in producer and producer[i].op_type in RESHAPING)
    renamed = {}
    joined = []
    for end in sorted(ends):
        start, steps = source(end)
        if steps == 0 or start not in shapes or end not in shapes:
            continue
        if shapes[start] == shapes[end] and end not in outputs:
            renamed[end] = start
        elif steps > 1 or shapes[start] == shapes[end]:
            joined.append(end)
    for end in joined:
        start, _ = source(end)
        if shapes[start] == shapes[end]:
            producer[end] = helper.make_node("Identity", [start], [end])
        else:
            producer[end] = helper.make_node("Reshape", [start, end + "_joined"], [end])
            nodes.append(constant_node(end + "_joined", np.array(shapes[end], dtype=np.int64)))
    rewritten = []
    for n in nodes:
        if n.output and n.output[0] in joined and producer[n.output[0]] is not n:
            n = producer[n.output[0]]
        for i, name in enumerate(n.input):
            if name in renamed:
                n.input[i] = renamed[name]
        rewritten.append(n)
    # Constants first, so that the order stays a topological one.
    rewritten.sort(key=lambda n: n.op_type != "Constant")
    del graph.node[:]
    graph.node.extend(rewritten)


def for_one_frame(model: onnx.ModelProto) -> onnx.ModelProto:
    for graph_input in model.graph.input:
        if graph_input.name in FRAME_SHAPES:
            dims = graph_input.type.tensor_type.shape.dim
            if len(dims) != len(FRAME_SHAPES[graph_input.name]):
                raise SystemExit(f"silero_16k.py: the model's {graph_input.name} has {len(dims)} dimensions")
            for dim, size in zip(dims, FRAME_SHAPES[graph_input.name]):
                if dim.HasField("dim_value") and dim.dim_value != size:
                    raise SystemExit(f"silero_16k.py: the model's {graph_input.name} does not take {FRAME_SHAPES[graph_input.name]}")
                dim.Clear()
                dim.dim_value = size
    while fold_once(model):
        pass
    reshapes_joined(model)
    while fold_once(model):
        pass
    left = [node.op_type for node in model.graph.node if node.op_type == "If"]
    if left:
        raise SystemExit(f"silero_16k.py: {len(left)} If nodes are left in the graph for one frame")
    onnx.checker.check_model(model)
    return model


def main() -> None:
    if len(sys.argv) != 3:
        raise SystemExit("usage: silero_16k.py IN.onnx OUT.onnx")
    onnx.save(for_one_frame(single_rate(onnx.load(sys.argv[1]))), sys.argv[2])


if __name__ == "__main__":
    main()
