#include "assets/brotli_decode.h"

#include <brotli/decode.h>

#include <limits>

namespace tavro::app::assets {
namespace {

std::unexpected<Error> damaged() { return fail(ErrorKind::Internal, "the embedded asset is damaged"); }

}  // namespace

Result<std::string> brotli_decode(std::span<const std::uint8_t> stream, std::uint64_t size) {
  if (size >= std::numeric_limits<std::size_t>::max()) return damaged();
  // One byte more than expected, so a stream that gives more than its size is caught rather than cut.
  std::string out(static_cast<std::size_t>(size) + 1, '\0');
  std::size_t written = out.size();
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(stream.size(), stream.data(), &written, reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || written != size) return damaged();
  out.resize(written);
  return out;
}

}  // namespace tavro::app::assets
