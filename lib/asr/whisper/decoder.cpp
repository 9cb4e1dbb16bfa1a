// The merged decoder: one step over the binding, and greedy decoding with the key/value cache handed from each
// step's outputs to the next step's inputs.
#include <algorithm>

#include "asr/whisper/whisper.h"
#include "runtime/gpu_turns.h"

namespace tavro::asr {
namespace {

namespace rt = runtime;

// Marks the inputs that present_name renames; a name without this text passes through it
// untouched.
constexpr std::string_view kCachePrefix = "past_key_values.";

// Gives the output that refills a cache input, so "past_key_values.0.decoder.key" becomes
// "present.0.decoder.key". hand_on looks the result up among the outputs of the last step.
std::string present_name(const std::string& input) {
  std::string name = input;
  if (const std::size_t at = name.find(kCachePrefix); at != std::string::npos) {
    name.replace(at, kCachePrefix.size(), "present.");
  }
  return name;
}

// hand_on: binds the cache outputs of the last step as the inputs of the next. Only the outputs of the prompt's
// step (`from_prompt`) renew the cross-attention cache; later steps leave it bound as it is.
[[nodiscard]] AsrResult<void> hand_on(WhisperBinding& binding, std::span<const std::string> cache_inputs,
                                      std::vector<NamedTensor>& outputs, bool from_prompt) {
  for (const std::string& input : cache_inputs) {
    // The skip comes before the lookup, so a later step may return anything, or nothing, for the
    // skipped inputs.
    if (!from_prompt && input.find(".decoder.") == std::string::npos) continue;
    const std::string output = present_name(input);
    // Matched by name, so the order in which the decoder lists its outputs does not matter.
    const auto found =
        std::find_if(outputs.begin(), outputs.end(), [&](const NamedTensor& t) { return t.name == output; });
    if (found == outputs.end()) return std::unexpected(AsrError::model("decoder has no " + output));
    TAVRO_TRY(binding.bind_input(input, found->tensor));
  }
  return {};
}

}  // namespace

AsrResult<StepOutput> whisper_decoder_step(WhisperBinding& binding, std::span<const std::uint64_t> input_ids,
                                           bool use_cache, std::span<const std::string> output_names,
                                           const MemoryDescription& cache, std::size_t vocab) {
  const std::int64_t ids_shape[] = {1, static_cast<std::int64_t>(input_ids.size())};
  auto ids = rt::Tensor::allocate<std::int64_t>(ids_shape);
  if (!ids) return std::unexpected(AsrError::inference(ids.error()));
  auto id_values = ids->mutable_data<std::int64_t>();
  if (!id_values) return std::unexpected(AsrError::inference(id_values.error()));
  // The graph takes signed ids. The cast keeps the value only up to the largest int64, which is
  // why the prompt's ids are range-checked when they are set.
  std::transform(input_ids.begin(), input_ids.end(), id_values->begin(),
                 [](std::uint64_t id) { return static_cast<std::int64_t>(id); });
  const std::int64_t flag_shape[] = {1};
  auto flag = rt::Tensor::allocate<bool>(flag_shape);
  if (!flag) return std::unexpected(AsrError::inference(flag.error()));
  auto flag_value = flag->mutable_data<bool>();
  if (!flag_value) return std::unexpected(AsrError::inference(flag_value.error()));
  (*flag_value)[0] = use_cache;

  TAVRO_TRY(binding.bind_input("input_ids", *ids));
  TAVRO_TRY(binding.bind_input("use_cache_branch", *flag));
  auto cpu = TAVRO_TRY(MemoryDescription::cpu());
  for (const std::string& name : output_names) {
    // The logits go to CPU memory because they are read as floats below. The other outputs stay in
    // the cache's memory, where the next step takes them as inputs.
    if (auto ok = binding.bind_output(name, name == "logits" ? cpu : cache); !ok) {
      return std::unexpected(std::move(ok.error()));
    }
  }
  TAVRO_TRY(binding.run(nullptr));
  auto outputs = TAVRO_TRY(binding.outputs());

  const auto logits =
      std::find_if(outputs.begin(), outputs.end(), [](const NamedTensor& t) { return t.name == "logits"; });
  if (logits == outputs.end()) return std::unexpected(AsrError::model("decoder has no logits"));
  auto shape = logits->tensor.shape();
  if (!shape) return std::unexpected(AsrError::inference(shape.error()));
  auto values = logits->tensor.data<float>();
  if (!values) return std::unexpected(AsrError::inference(values.error()));
  // The size check also guards the subtraction from the end below: with fewer than `vocab` values
  // it would start before the data.
  if (shape->empty() || shape->back() != static_cast<std::int64_t>(vocab) || values->size() < vocab) {
    return std::unexpected(AsrError::model("decoder logits of shape " + bracketed_shape(*shape) + " for " +
                                           std::to_string(vocab) + " tokens"));
  }
  // Keeps the scores after the last input token only: a prompt of 4 tokens gives 4 × vocab values,
  // and the last vocab of them are copied. The copy is made before the outputs are moved away.
  StepOutput step{.logits = std::vector<float>(values->end() - static_cast<std::ptrdiff_t>(vocab), values->end()),
                  .outputs = {}};
  step.outputs = std::move(outputs);
  return step;
}

AsrResult<Decoding> whisper_decode(Whisper& whisper, WhisperBinding& binding, const MemoryDescription& cache,
                                   bool with_prompt, std::size_t max_tokens, std::optional<float> speech_end) {
  const DecodeRequest request = decode_prompt(whisper.prompt, whisper.previous, whisper.hints, whisper.joins,
                                              whisper.context, with_prompt, max_tokens, speech_end);
  // These two outlive a single step: the next step binds its cache from `last_outputs`, and the
  // span a step returns points into `logits`, so it holds only until the next step replaces them.
  std::vector<NamedTensor> last_outputs;
  std::vector<float> logits;
  std::uint64_t runs = 0;
  const DecodeStep step = [&](std::span<const std::uint64_t> input, bool first) -> AsrResult<std::span<const float>> {
    // The first step runs on the empty caches that whisper_bind_decoder has bound, so there is
    // nothing to hand on yet.
    if (!first) {
      // `runs` counts finished steps, so it is 1 exactly when the outputs at hand come from the
      // prompt's step. From the third step on it is 2 or more and the cross-attention cache stays.
      if (auto ok = hand_on(binding, whisper.cache_inputs, last_outputs, runs == 1); !ok) {
        return std::unexpected(std::move(ok.error()));
      }
    }
    AsrResult<StepOutput> out;
    {
      // The turn covers the decoder run alone and ends with this block, before the results are
      // sorted out.
      rt::GpuTurn turn(whisper.decoder_on);
      out = whisper_decoder_step(binding, input, !first, whisper.decoder_outputs, cache, whisper.pieces.size());
    }
    if (!out) return std::unexpected(std::move(out.error()));
    ++runs;
    logits = std::move(out->logits);
    last_outputs = std::move(out->outputs);
    return std::span<const float>(logits);
  };
  return decode_greedy(whisper.rules, request, step);
}

}  // namespace tavro::asr
