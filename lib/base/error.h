// Errors as values.
//
// Every failure that crosses a function boundary is a `tavro::Error`: a kind, which tells the caller what it
// can do about it, and a fixed lower-case English sentence, which is what the program logs or shows. No
// exception crosses a library boundary; foreign failures (ONNX Runtime, libcurl, system calls) become an
// Error in the one file that calls them.
//
//   tavro::Result<std::string> read_name(const std::filesystem::path& p);
//
//   tavro::Result<Greeting> greet(const std::filesystem::path& p) {
//     std::string name = TAVRO_TRY(read_name(p));   // returns read_name's Error when it failed
//     if (name.empty()) return tavro::fail(tavro::ErrorKind::InvalidInput, "the name is empty");
//     return Greeting{"hello " + name};
//   }
//
// A library whose failures have more shape than a sentence has its own error type (asr::AsrError,
// audio::AudioError, ...). Each offers the same two things: `display()`, its fixed text, and a free
// `to_error(const XError&)` in its namespace, the tavro::Error that carries that text across a library
// boundary. Functions that return a Result or a library result are [[nodiscard]].
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>

namespace tavro {

// ErrorKind: what the caller can do about a failure.
enum class ErrorKind {
  InvalidInput,  // the input is wrong: fix it, retrying the same input fails again
  NotFound,      // a file, device, process or entry does not exist
  Unavailable,   // a resource or service is missing or busy now: retry later or fall back
  Io,            // reading or writing a file, pipe or socket failed
  Timeout,       // a wait ran out of time
  Cancelled,     // the work was stopped on purpose
  Unsupported,   // this build or machine cannot do it
  Internal,      // a fault of the program itself
};

struct Error {
  ErrorKind kind = ErrorKind::Internal;
  std::string message;  // a fixed lower-case English sentence, e.g. "the recognizer stopped"

  friend bool operator==(const Error&, const Error&) = default;
};

// Result<T>: a value or the Error that prevented it.
template <class T>
using Result = std::expected<T, Error>;

// fail: the unexpected value of an Error, for `return fail(ErrorKind::Io, "...")`.
[[nodiscard]] inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected(Error{kind, std::move(message)});
}

}  // namespace tavro

// TAVRO_TRY(expr): the value of `expr`, a std::expected, when it holds one; otherwise returns its error from the
// enclosing function, as `std::unexpected(error)`. `expr` is evaluated once; a named expected is copied from,
// a temporary moved from. With an expected<void, E> it is a statement of its own: `TAVRO_TRY(write(...));`.
//
//   Result<Model> model_open(const path& p) {
//     Bytes bytes = TAVRO_TRY(read_file(p));
//     TAVRO_TRY(check_header(bytes));
//     return Model{std::move(bytes)};
//   }
//
// The enclosing function's error type must be constructible from `expr`'s (a lambda needs its return type
// written out). std::expected of g++ 12 has no and_then, hence a macro; it is a g++ statement expression,
// which __extension__ keeps quiet under -Wpedantic.
#define TAVRO_TRY(...)                                                                                   \
  __extension__({                                                                                        \
    auto&& tavro_try_ = (__VA_ARGS__);                                                                   \
    if (!tavro_try_) return ::std::unexpected(::std::forward<decltype(tavro_try_)>(tavro_try_).error()); \
    *::std::forward<decltype(tavro_try_)>(tavro_try_);                                                   \
  })
