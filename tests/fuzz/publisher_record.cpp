// The model publishers' answers read before a download: the model hub's paths-info list, a GitHub release's
// assets and a raw file's contents record, each for a file of the shape the catalogue names; then the download
// answer's Content-Range.
#include "models/fetch/publisher_record.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "models/fetch/content_range.h"

using namespace tavro::models;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body = tavro::fuzz::text_of(data, size);
  static const RecordQuestion questions[] = {
      *record_question("https://huggingface.co/onnx-community/Kokoro-82M-v1.0-ONNX/resolve/main/voices/af_heart.bin"),
      *record_question(
          "https://github.com/ggml-org/llama.cpp/releases/download/b11981/llama-b11981-bin-ubuntu-x64.tar.gz"),
      *record_question("https://raw.githubusercontent.com/hexgrad/misaki/main/misaki/data/us_gold.json"),
  };
  for (const RecordQuestion& question : questions) {
    const tavro::Result<FileRecord> record = read_record(question, body);
    if (!record) continue;
    TAVRO_FUZZ_CHECK(record->size >= 1 && record->size <= kMaxPublishedSize);
    TAVRO_FUZZ_CHECK(digest_fits(record->kind, record->digest));
  }
  // The address itself is the catalogue's, but a store's mirror or a redirect makes it outside input too.
  if (const std::optional<RecordQuestion> question = record_question(body)) {
    TAVRO_FUZZ_CHECK(question->api_url.starts_with("https://"));
    (void)download_host_fits(*question, body, {});
  }
  (void)content_range_fits(std::string(body), 100, 1000);
  (void)content_range_fits(std::string(body), 0, 0);
  return 0;
}
