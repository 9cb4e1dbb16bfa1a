// A writer into a fixed span that never writes past its end, or, without a span, a counter of what would be
// written: the same walk first measures a rewritten message, then writes it into a buffer of exactly that size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/proto.h"

namespace tavro::runtime::internal {

class ByteWriter {
 public:
  // A counting writer: count() grows, nothing is written.
  ByteWriter() = default;
  // A writer into `out`; what would pass its end is dropped and marks the writer overflowed.
  explicit ByteWriter(std::span<std::uint8_t> out) : out_(out), writing_(true) {}

  bool writing() const { return writing_; }
  std::uint64_t count() const { return count_; }
  bool overflowed() const { return overflowed_; }

  void bytes(Bytes data) {
    if (writing_) {
      if (data.size() > out_.size() - std::min<std::uint64_t>(count_, out_.size())) {
        overflowed_ = true;
      } else {
        std::copy(data.begin(), data.end(), out_.begin() + static_cast<std::ptrdiff_t>(count_));
      }
    }
    count_ += data.size();
  }

  void byte(std::uint8_t value) { bytes(std::span(&value, 1)); }

  void varint(std::uint64_t value) {
    std::uint8_t encoded[10];
    std::size_t n = 0;
    while (value >= 0x80) {
      encoded[n++] = static_cast<std::uint8_t>(value | 0x80);
      value >>= 7;
    }
    encoded[n++] = static_cast<std::uint8_t>(value);
    bytes(std::span<const std::uint8_t>(encoded, n));
  }

  // Room for `n` bytes written in place by the caller (e.g. flipped in bulk); empty when counting or when they
  // do not fit (then overflowed).
  std::span<std::uint8_t> reserve(std::uint64_t n) {
    std::span<std::uint8_t> room;
    if (writing_) {
      if (n > out_.size() - std::min<std::uint64_t>(count_, out_.size())) {
        overflowed_ = true;
      } else {
        room = out_.subspan(static_cast<std::size_t>(count_), static_cast<std::size_t>(n));
      }
    }
    count_ += n;
    return room;
  }

 private:
  std::span<std::uint8_t> out_;
  bool writing_ = false;
  bool overflowed_ = false;
  std::uint64_t count_ = 0;
};

}  // namespace tavro::runtime::internal
