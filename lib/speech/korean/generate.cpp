/*
 * Turns a line of text into codec frames and feeds them to the decoder while later frames are
 * still being made. korean_speak encodes the text, lends out the set's decoder and runs
 * korean_generate. That runs the talker over a prompt, then loops: it samples a frame's first code
 * from the logits, fills in the other codes from the hidden state, embeds the frame and gives it
 * to the talker as the next position. The talker's cache and the position count must advance
 * together. The random state and the decoder slot belong to the KoreanModelSet and change while a
 * line runs.
 */
#include "speech/korean/generate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <variant>

#include "runtime/binding.h"
#include "speech/korean/files.h"
#include "speech/korean/sample.h"

namespace tavro::speech {
namespace {

SpeechError generation_failed(std::string text) { return SpeechError::synthesis(std::move(text)); }
SpeechError from_runtime(const Error& error) { return synthesis_error_from(error); }

// The fixed ids of the prompt: the text side's header, start, end and pad, and the codec side's codes.
constexpr std::int64_t kTextHeader[] = {151644, 77091, 198};
constexpr std::int64_t kTextStart = 151672;
constexpr std::int64_t kTextEnd = 151673;
constexpr std::int64_t kTextPad = 151671;
constexpr std::int64_t kCodecThink = 2154;
constexpr std::int64_t kCodecThinkBos = 2156;
constexpr std::int64_t kCodecThinkEos = 2157;
constexpr std::int64_t kCodecPad = 2148;
constexpr std::int64_t kCodecStart = 2149;

// The 0 is the length of the past: such a tensor holds no values, so a first run starts with
// nothing cached.
constexpr std::int64_t kCacheShape[] = {1, 8, 0, 128};
constexpr std::int64_t kNoHiddenShape[] = {1, 0, static_cast<std::int64_t>(kEmbeddingWidth)};

using Tensors = std::vector<runtime::Tensor>;

// The tensor is a view on `values`, not a copy, so the vector must stay alive and unresized until
// the run that reads it is over. The non-const reference keeps temporaries out, which is why
// callers first copy their data into a named local.
template <class T>
SpeechResult<runtime::Tensor> tensor_of(std::vector<T>& values, std::span<const std::int64_t> shape) {
  auto tensor = runtime::Tensor::view(std::span(values), shape);
  if (!tensor) return std::unexpected(from_runtime(tensor.error()));
  return std::move(*tensor);
}

void add_into(std::span<float> row, std::span<const float> other) {
  const std::size_t n = std::min(row.size(), other.size());
  for (std::size_t i = 0; i < n; ++i) row[i] += other[i];
}

// Row k starts at k * kEmbeddingWidth, so row 2 covers floats 2048 to 3071. The range is not
// checked here: it holds because embed_ids has already matched the size to the number of ids. The
// span points into `rows` and must not outlive it.
std::span<const float> row_of(const std::vector<float>& rows, std::size_t k) {
  return std::span(rows).subspan(k * kEmbeddingWidth, kEmbeddingWidth);
}

// Makes one run per missing code, each feeding only the newest code; earlier ones reach the model
// through the cache that every run returns and the next takes in. Only frame[0] has to be set on
// entry. On an error the frame may be left partly filled.
SpeechResult<void> cached_predict(CachedPredictor& predictor, std::uint64_t& state, std::span<const float> hidden,
                                  CodecFrame& frame) {
  Tensors cache = TAVRO_TRY(cache_empty(predictor.cache_inputs.size()));
  std::vector<float> first_hidden(hidden.begin(), hidden.end());
  const std::int64_t hidden_shape[] = {1, 1, static_cast<std::int64_t>(hidden.size())};
  const std::int64_t one[] = {1};
  for (std::size_t i = 0; i + 1 < kFrameCodes; ++i) {
    runtime::Tensor talker_hidden;
    // The hidden state goes in once, on the first run. Later runs still have to supply the input,
    // so they pass a tensor of length 0 in its place.
    if (i == 0) {
      talker_hidden = TAVRO_TRY(tensor_of(first_hidden, hidden_shape));
    } else {
      auto empty = runtime::Tensor::allocate<float>(kNoHiddenShape);
      if (!empty) return std::unexpected(from_runtime(empty.error()));
      talker_hidden = std::move(*empty);
    }
    // Code 0 is a talker code and is its own row in the joined table. Later codes are shifted to
    // their codebook's rows: at i = 1 a code of 5 becomes 1024 + 2048 + 5 = 3077, just past the
    // talker's 3072 rows.
    std::vector<std::int64_t> id = {i == 0 ? frame[0] : predictor_row(i, frame[i])};
    std::vector<std::int64_t> head = {static_cast<std::int64_t>(i)};
    const runtime::Tensor id_tensor = TAVRO_TRY(tensor_of(id, one));
    const runtime::Tensor head_tensor = TAVRO_TRY(tensor_of(head, one));
    std::vector<runtime::Input> inputs = {
        {"talker_hidden", &talker_hidden}, {"id", &id_tensor}, {"head", &head_tensor}};
    for (std::size_t k = 0; k < std::min(cache.size(), predictor.cache_inputs.size()); ++k) {
      inputs.push_back({predictor.cache_inputs[k].c_str(), &cache[k]});
    }
    auto outputs = predictor.session.run(inputs);
    if (!outputs) return std::unexpected(from_runtime(outputs.error()));
    if (outputs->empty()) return std::unexpected(generation_failed("code predictor output missing"));
    auto logits = (*outputs)[0].data<float>();
    if (!logits) return std::unexpected(from_runtime(logits.error()));
    if (logits->size() < kAudioCodes) return std::unexpected(generation_failed("code predictor output too short"));
    // The sampled code is written into the frame at once because the next pass reads it back as
    // its input id.
    frame[i + 1] = code_sample(logits->first(kAudioCodes), state);
    // Output 0 is the logits and the rest are the cache, so output k supplies cache_inputs[k - 1]
    // on the next run. The count has to match exactly, or a later run would go without some of its
    // cache inputs. The subtraction cannot wrap, since an empty output list was turned away above.
    if (outputs->size() - 1 != predictor.cache_inputs.size()) {
      return std::unexpected(generation_failed("code predictor cache incomplete"));
    }
    cache.clear();
    for (std::size_t k = 1; k < outputs->size(); ++k) cache.push_back(std::move((*outputs)[k]));
  }
  return {};
}

// Works without a cache: every run gets the whole frame again, including the code sampled in the
// pass before. Codes not yet sampled go in as whatever the frame holds, which is zero for the
// frames korean_generate makes.
SpeechResult<void> plain_predict(PlainPredictor& predictor, std::uint64_t& state, std::span<const float> hidden,
                                 CodecFrame& frame) {
  std::vector<float> hidden_values(hidden.begin(), hidden.end());
  const std::int64_t hidden_shape[] = {1, static_cast<std::int64_t>(hidden.size())};
  const std::int64_t codes_shape[] = {1, static_cast<std::int64_t>(kFrameCodes)};
  const runtime::Tensor hidden_tensor = TAVRO_TRY(tensor_of(hidden_values, hidden_shape));
  for (std::size_t j = 1; j < kFrameCodes; ++j) {
    std::vector<std::int64_t> codes(frame.begin(), frame.end());
    const runtime::Tensor codes_tensor = TAVRO_TRY(tensor_of(codes, codes_shape));
    const runtime::Input inputs[] = {{"talker_hidden", &hidden_tensor}, {"codec_ids", &codes_tensor}};
    auto outputs = predictor.session.run(inputs);
    if (!outputs) return std::unexpected(from_runtime(outputs.error()));
    if (outputs->empty()) return std::unexpected(generation_failed("code predictor output too short"));
    auto logits = (*outputs)[0].data<float>();
    if (!logits) return std::unexpected(from_runtime(logits.error()));
    // The logits lie in blocks of kAudioCodes, with the block for code j at index j - 1. For j = 3
    // the block starts at 2 * kAudioCodes, so at least 3 * kAudioCodes values are needed.
    if (logits->size() < j * kAudioCodes) return std::unexpected(generation_failed("code predictor output too short"));
    frame[j] = code_sample(logits->subspan((j - 1) * kAudioCodes, kAudioCodes), state);
  }
  return {};
}

// residual_next: the talker's next input: the frame's residual embedding plus the pad row.
SpeechResult<std::vector<float>> residual_next(runtime::Session& embedder, const CodecFrame& frame,
                                               std::span<const float> pad) {
  std::vector<std::int64_t> codes(frame.begin(), frame.end());
  const std::int64_t shape[] = {1, static_cast<std::int64_t>(kFrameCodes)};
  const runtime::Tensor tensor = TAVRO_TRY(tensor_of(codes, shape));
  const runtime::Input inputs[] = {{"codec_ids", &tensor}};
  auto outputs = embedder.run(inputs);
  if (!outputs) return std::unexpected(from_runtime(outputs.error()));
  if (outputs->empty()) return std::unexpected(generation_failed("embedding of an unexpected width"));
  auto values = (*outputs)[0].data<float>();
  if (!values) return std::unexpected(from_runtime(values.error()));
  std::vector<float> next(values->begin(), values->end());
  add_into(next, pad);
  return next;
}

}  // namespace

// For example, 5 ids allow 60 + 30 = 90 frames, while 40 ids would give 480, are capped at 470 and
// allow 500. The cap ends a line whose end code never comes.
std::size_t frame_limit(std::size_t ids) { return std::min<std::size_t>(12 * ids, 470) + 30; }

// `sent` counts frames already handed over, not chunks, so the successive thresholds are 10, 30,
// 50 and so on.
std::size_t chunk_due(std::size_t sent) { return sent == 0 ? 10 : sent + 20; }

// The input name is read from the session, so one function serves both the text and the codec
// embedder. The exact size check is what lets callers cut the result into rows without further
// tests.
SpeechResult<std::vector<float>> embed_ids(runtime::Session& embedder, std::span<const std::int64_t> ids) {
  if (embedder.input_names().empty()) return std::unexpected(generation_failed("embedding of an unexpected width"));
  std::vector<std::int64_t> values(ids.begin(), ids.end());
  const std::int64_t shape[] = {1, static_cast<std::int64_t>(ids.size())};
  const runtime::Tensor tensor = TAVRO_TRY(tensor_of(values, shape));
  const runtime::Input inputs[] = {{embedder.input_names()[0].c_str(), &tensor}};
  auto outputs = embedder.run(inputs);
  if (!outputs) return std::unexpected(from_runtime(outputs.error()));
  if (outputs->empty()) return std::unexpected(generation_failed("embedding of an unexpected width"));
  auto rows = (*outputs)[0].data<float>();
  if (!rows) return std::unexpected(from_runtime(rows.error()));
  if (rows->size() != ids.size() * kEmbeddingWidth)
    return std::unexpected(generation_failed("embedding of an unexpected width"));
  return std::vector<float>(rows->begin(), rows->end());
}

SpeechResult<std::vector<float>> output_tail(const runtime::Tensor* value, std::size_t width) {
  if (value == nullptr || !*value) return std::unexpected(generation_failed("talker output missing"));
  auto values = value->data<float>();
  if (!values) return std::unexpected(from_runtime(values.error()));
  if (values->size() < width) return std::unexpected(generation_failed("talker output too short"));
  // Should the output cover several positions, as a run over the whole prompt may, the last
  // `width` values are those of the newest one.
  const auto tail = values->last(width);
  return std::vector<float>(tail.begin(), tail.end());
}

SpeechResult<std::vector<runtime::Tensor>> cache_empty(std::size_t count) {
  Tensors cache;
  cache.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    auto tensor = runtime::Tensor::allocate<float>(kCacheShape);
    if (!tensor) return std::unexpected(from_runtime(tensor.error()));
    cache.push_back(std::move(*tensor));
  }
  return cache;
}

// Each prompt row is a text row, with a codec row added to it from position 3 on. All text ids are
// embedded in one run, giving n + 6 rows: the header at 0 to 2, the line's ids from 3, then start
// at n + 3, end at n + 4 and pad at n + 5.
SpeechResult<Prompt> korean_prompt(KoreanModelSet& set, std::span<const std::int64_t> ids) {
  const std::size_t n = ids.size();
  std::vector<std::int64_t> text_ids(std::begin(kTextHeader), std::end(kTextHeader));
  text_ids.insert(text_ids.end(), ids.begin(), ids.end());
  text_ids.insert(text_ids.end(), {kTextStart, kTextEnd, kTextPad});
  const std::vector<float> text = TAVRO_TRY(embed_ids(set.text_embedder, text_ids));

  const auto* vector = std::get_if<SpeakerVector>(&set.voice);
  // With a speaker vector there is no token to look up, so the pad id merely holds the place; its
  // embedding, codec row 4, is overwritten below before use.
  const std::int64_t speaker = vector ? kCodecPad : static_cast<std::int64_t>(std::get<SpeakerToken>(set.voice).token);
  const std::int64_t codec_ids[] = {kCodecThink,    kCodecThinkBos, static_cast<std::int64_t>(set.language_token),
                                    kCodecThinkEos, speaker,        kCodecPad,
                                    kCodecStart};
  std::vector<float> codec = TAVRO_TRY(embed_ids(set.codec_embedder, codec_ids));
  if (vector) std::copy(vector->values.begin(), vector->values.end(), codec.begin() + 4 * kEmbeddingWidth);

  const auto pad = row_of(text, n + 5);
  const auto start = row_of(text, n + 3);
  const auto end = row_of(text, n + 4);
  // The pad row is copied because korean_generate needs it for every frame, long after `text` is
  // gone.
  Prompt prompt{.rows = {}, .pad = std::vector<float>(pad.begin(), pad.end())};
  prompt.rows.reserve((n + 11) * kEmbeddingWidth);
  const auto append = [&prompt](std::span<const float> a, std::span<const float> b) {
    // The new row is addressed by its index, taken before the insert, so it is found even if the
    // vector moves its storage.
    const std::size_t at = prompt.rows.size();
    prompt.rows.insert(prompt.rows.end(), a.begin(), a.end());
    if (!b.empty()) add_into(std::span(prompt.rows).subspan(at), b);
  };
  // The order of these rows is the order of positions: 3 header rows, 5 pad rows carrying codec
  // rows 0 to 4, start, n text rows, end and a last pad row with the codec start. That makes n +
  // 11, so 5 ids give 16 rows.
  for (std::size_t k = 0; k < 3; ++k) append(row_of(text, k), {});
  for (std::size_t k = 0; k < 5; ++k) append(pad, row_of(codec, k));
  append(start, row_of(codec, 5));
  for (std::size_t k = 0; k < n; ++k) append(row_of(text, 3 + k), row_of(codec, 5));
  append(end, row_of(codec, 5));
  append(pad, row_of(codec, 6));
  return prompt;
}

// `from` must equal the number of positions already in `cache`, and `to` must be greater. The
// prompt runs as 0 to its row count, and each later call adds a single position. After an error
// the cache is no longer usable, because the old one has been taken out of it.
SpeechResult<TalkerOutput> talker_step(KoreanModelSet& set, std::span<const float> embeddings, std::size_t from,
                                       std::size_t to, Tensors& cache) {
  const std::size_t m = to - from;
  std::vector<std::int64_t> positions;
  positions.reserve(3 * m);
  // The position list is repeated for each of the three rows of the {3, 1, m} shape: from = 2 and
  // to = 4 give 2, 3, 2, 3, 2, 3.
  for (int copy = 0; copy < 3; ++copy) {
    for (std::size_t p = from; p < to; ++p) positions.push_back(static_cast<std::int64_t>(p));
  }
  auto binding = runtime::Binding::create(set.talker);
  if (!binding) return std::unexpected(from_runtime(binding.error()));
  std::vector<float> embedding_values(embeddings.begin(), embeddings.end());
  // The mask spans all `to` positions, cached ones included, although only m embeddings are passed
  // in.
  std::vector<std::int64_t> mask(to, 1);
  const std::int64_t embedding_shape[] = {1, static_cast<std::int64_t>(m), static_cast<std::int64_t>(kEmbeddingWidth)};
  const std::int64_t position_shape[] = {3, 1, static_cast<std::int64_t>(m)};
  const std::int64_t mask_shape[] = {1, static_cast<std::int64_t>(to)};
  const runtime::Tensor embedding_tensor = TAVRO_TRY(tensor_of(embedding_values, embedding_shape));
  const runtime::Tensor position_tensor = TAVRO_TRY(tensor_of(positions, position_shape));
  const runtime::Tensor mask_tensor = TAVRO_TRY(tensor_of(mask, mask_shape));

  // The binding holds the old cache from here; it is dropped once the run is done.
  const Tensors held = std::exchange(cache, {});
  // Values are paired with talker_inputs by index, so this order of embeddings, positions, mask
  // and cache must match the order of the names there.
  std::vector<const runtime::Tensor*> values = {&embedding_tensor, &position_tensor, &mask_tensor};
  for (const runtime::Tensor& tensor : held) values.push_back(&tensor);
  for (std::size_t i = 0; i < std::min(values.size(), set.talker_inputs.size()); ++i) {
    auto bound = binding->bind_input(set.talker_inputs[i].c_str(), *values[i]);
    if (!bound) return std::unexpected(from_runtime(bound.error()));
  }
  // Every output in CPU memory: the logits and hidden state are read here, and the cache goes straight back in
  // (the set's accelerator is the CPU).
  for (const std::string& name : set.talker_outputs) {
    auto bound = binding->bind_output_to_cpu(name.c_str());
    if (!bound) return std::unexpected(from_runtime(bound.error()));
  }
  auto ran = binding->run();
  if (!ran) return std::unexpected(from_runtime(ran.error()));
  auto outputs = binding->outputs();
  if (!outputs) return std::unexpected(from_runtime(outputs.error()));
  TalkerOutput result;
  result.logits = TAVRO_TRY(output_tail(!outputs->empty() ? &(*outputs)[0] : nullptr, kTalkerLogits));
  result.hidden = TAVRO_TRY(output_tail(outputs->size() > 1 ? &(*outputs)[1] : nullptr, kEmbeddingWidth));
  // Outputs 0 and 1 were the logits and the hidden state; everything after them becomes the cache
  // for the next step, in the same order.
  for (std::size_t i = 2; i < outputs->size(); ++i) cache.push_back(std::move((*outputs)[i]));
  if (cache.size() != set.talker_cache_count) return std::unexpected(generation_failed("talker cache incomplete"));
  return result;
}

// Both predictors draw from the set's random state, the same one that samples code 0, so the order
// of the calls affects which codes come out.
SpeechResult<void> code_predict(KoreanModelSet& set, std::span<const float> hidden, CodecFrame& frame) {
  if (auto* cached = std::get_if<CachedPredictor>(&set.code_predictor)) {
    return cached_predict(*cached, set.random_state, hidden, frame);
  }
  return plain_predict(std::get<PlainPredictor>(set.code_predictor), set.random_state, hidden, frame);
}

SpeechResult<GeneratedFrames> korean_generate(KoreanModelSet& set, std::span<const std::int64_t> ids,
                                              const DecoderFeed& feed, base::Clock& clock, const base::StopFlag* stop) {
  const std::size_t limit = frame_limit(ids.size());
  const Prompt prompt = TAVRO_TRY(korean_prompt(set, ids));
  const std::size_t prompt_rows = prompt.rows.size() / kEmbeddingWidth;
  Tensors cache = TAVRO_TRY(cache_empty(set.talker_cache_count));
  TalkerOutput talker = TAVRO_TRY(talker_step(set, prompt.rows, 0, prompt_rows, cache));
  // The prompt took positions 0 to prompt_rows - 1, so the first frame goes in at prompt_rows.
  std::size_t next = prompt_rows;

  std::vector<CodecFrame> frames;
  std::vector<std::int64_t> history;
  std::size_t sent = 0;
  base::SteadyTime start{};
  base::SteadyTime latest{};
  bool stopped = false;
  while (frames.size() < limit) {
    // The flag is first looked at after the prompt has run, so a stop raised early still costs
    // that one talker run and then yields 0 frames.
    if (stop != nullptr && stop->load()) {
      stopped = true;
      break;
    }
    // The logits are changed in place, which is harmless because the talker step at the end of the
    // pass replaces them. `history` holds only the first code of each frame, and the end code
    // enters neither it nor `frames`.
    logits_mask(talker.logits);
    logits_penalise(talker.logits, history);
    const std::int64_t code = code_sample(talker.logits, set.random_state);
    if (code == kEndCode) break;
    history.push_back(code);
    CodecFrame frame{};
    frame[0] = code;
    TAVRO_TRY(code_predict(set, talker.hidden, frame));
    frames.push_back(frame);
    // The time is read before the feed, so the span leaves out the last frame's feed but includes
    // the feeds and talker steps between earlier frames.
    latest = clock.now();
    if (frames.size() == 1) start = latest;
    // The feed is called once for every frame, with nullopt when no chunk is due. A line of 37
    // frames sends chunks at 10 and 30, and the last 7 go out after the loop.
    if (frames.size() >= chunk_due(sent)) {
      TAVRO_TRY(feed(code_chunk_make(frames, sent, frames.size())));
      sent = frames.size();
    } else {
      TAVRO_TRY(feed(std::nullopt));
    }
    const std::vector<float> input = TAVRO_TRY(residual_next(set.residual_embedder, frame, prompt.pad));
    talker = TAVRO_TRY(talker_step(set, input, next, next + 1, cache));
    next += 1;
  }
  if (!stopped && sent < frames.size()) TAVRO_TRY(feed(code_chunk_make(frames, sent, frames.size())));

  GeneratedFrames generated{.frames = frames.size(), .seconds_per_frame = 0};
  if (!frames.empty()) {
    const double span = std::chrono::duration<double>(latest - start).count();
    // Five frames spanning 2 seconds give 2 / 4 = 0.5. For two frames the divisor 1 is also frames
    // - 1; for a single frame it avoids dividing by zero, and the result is 0.
    generated.seconds_per_frame = span / static_cast<double>(frames.size() >= 3 ? frames.size() - 1 : 1);
  }
  return generated;
}

SpeechResult<SpeakStats> korean_speak(KoreanModelSet& set, std::string_view text, const ChunkSink& sink,
                                      base::Clock& clock, const base::StopFlag* stop) {
  const std::vector<std::int64_t> ids = tokenizer_encode(set.tokenizer, text);
  // This comes before the decoder test, so a text without ids succeeds even when the slot is
  // empty.
  if (ids.empty()) return SpeakStats{};
  if (!set.decoder) return std::unexpected(generation_failed("the Korean voice's decoder was lost"));
  // Back into the slot however the line ends, a throw included.
  struct SlotReturn {
    KoreanModelSet& set;
    runtime::Session decoder;
    ~SlotReturn() { set.decoder = std::move(decoder); }
  } lent{set, std::move(*set.decoder)};
  // Moving out of an optional leaves it engaged around a moved-from session. The reset is what
  // makes the slot read as empty while the decoder is lent.
  set.decoder.reset();
  return speak_with_decoder(
      lent.decoder, sink, [&](const DecoderFeed& feed) { return korean_generate(set, ids, feed, clock, stop); }, clock);
}

SpeechResult<void> model_set_measure(KoreanModelSet& set, base::Clock& clock) {
  const ChunkSink drop = [](AudioChunk) {};
  // The first line's figures are thrown away so that one-time start-up costs stay out of the
  // measure; its errors still end the call.
  TAVRO_TRY(korean_speak(set, set.warm_up_text, drop, clock));
  const SpeakStats stats = TAVRO_TRY(korean_speak(set, set.warm_up_text, drop, clock));
  if (stats.frames == 0) {
    set.seconds_per_frame = 0;
    return {};
  }
  const double decoding = stats.decoder_seconds / 20;
  // With 0.05 seconds per frame and 1.2 decoder seconds, 1.2 / 20 = 0.06 is stored. A comparison
  // with NaN is false, so std::max would return whichever argument came first; the explicit test
  // keeps the result independent of their order.
  set.seconds_per_frame = std::isnan(decoding) ? stats.seconds_per_frame : std::max(stats.seconds_per_frame, decoding);
  return {};
}

SpeechResult<KoreanModelSet> korean_voice_load(const std::filesystem::path& folder, base::Clock& clock) {
  if (!korean_voice_usable(folder)) {
    return std::unexpected(
        generation_failed("the Korean voice runs only under CUDA or with " + std::string(kCachedCodePredictorFile)));
  }
  // Only usability has been tested by now, not korean_voice_installed. If the measure then fails,
  // the loaded set is dropped and its error returned, so a caller never receives a set without a
  // measured speed.
  KoreanModelSet set =
      TAVRO_TRY(korean_models_load(folder, SpeakerToken{kKoreanSpeakerToken}, kKoreanLanguageToken, kKoreanWarmUpText));
  TAVRO_TRY(model_set_measure(set, clock));
  return set;
}

}  // namespace tavro::speech
