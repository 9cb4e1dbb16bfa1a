#include "separate/separator.h"

#include <cmath>
#include <utility>

#include "separate/model.h"

namespace tavro::separate {
namespace {

// Adds mix × the matching input sample to each of the separated samples from `first` on.
void mix_in(VoiceSeparator& separator, std::vector<float>& out, std::size_t first) {
  for (std::size_t i = first; i < out.size(); ++i) {
    float dry = 0.0f;
    if (!separator.delay.empty()) {
      dry = separator.delay.front();
      separator.delay.pop_front();
    }
    out[i] += separator.mix * dry;
  }
}

}  // namespace

SeparateResult<VoiceSeparator> separator_new(const std::filesystem::path& folder) {
  auto session = TAVRO_TRY(separation_model_load(folder));
  auto stream = TAVRO_TRY(separation_stream_new(std::move(session), kLayout));
  return VoiceSeparator{.stream = std::move(stream)};
}

SeparateResult<void> separator_process(VoiceSeparator& separator, std::span<const float> block,
                                       std::vector<float>& out) {
  for (float sample : block) separator.delay.push_back(std::isfinite(sample) ? sample : 0.0f);
  const std::size_t first = out.size();
  auto step = separation_step(separator.stream, block, out);
  mix_in(separator, out, first);
  if (!step) {
    separation_stream_reset(separator.stream);
    separator.delay.clear();
    return step;
  }
  return {};
}

SeparateResult<std::size_t> separator_flush(VoiceSeparator& separator, std::vector<float>& out) {
  const std::size_t first = out.size();
  auto flushed = separation_flush(separator.stream, out);
  mix_in(separator, out, first);
  separator.delay.clear();
  return flushed;
}

}  // namespace tavro::separate
