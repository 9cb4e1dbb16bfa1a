#include "platform/audio.h"

namespace tavro::platform {

std::string_view sample_format_name(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8: return "i8";
    case SampleFormat::I16: return "i16";
    case SampleFormat::I24: return "i24";
    case SampleFormat::I32: return "i32";
    case SampleFormat::I64: return "i64";
    case SampleFormat::U8: return "u8";
    case SampleFormat::U16: return "u16";
    case SampleFormat::U24: return "u24";
    case SampleFormat::U32: return "u32";
    case SampleFormat::U64: return "u64";
    case SampleFormat::F32: return "f32";
    case SampleFormat::F64: return "f64";
  }
  return "unknown";
}

std::size_t sample_bytes(SampleFormat format) {
  switch (format) {
    case SampleFormat::I8:
    case SampleFormat::U8: return 1;
    case SampleFormat::I16:
    case SampleFormat::U16: return 2;
    case SampleFormat::I24:
    case SampleFormat::U24:
    case SampleFormat::I32:
    case SampleFormat::U32:
    case SampleFormat::F32: return 4;
    case SampleFormat::I64:
    case SampleFormat::U64:
    case SampleFormat::F64: return 8;
  }
  return 1;
}

}  // namespace tavro::platform
