// Errors as values.
//
// Every failure that crosses a function boundary is a `tavro::Error`: a kind, which tells the caller what it
// can do about it, and a fixed lower-case English sentence, which is what the program logs or shows. No
// exception crosses a library boundary; foreign failures (ONNX Runtime, libcurl, system calls) become an
// Error in the one file that calls them.
//
//   tavro::Result<std::string> read_name(const std::filesystem::path& p);
//
//   auto name = read_name(p);
//   if (!name) return std::unexpected(name.error());
//   use(*name);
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

// error_kind_name: the kind as a lower-case word ("invalid input", "not found", ...), for diagnostics.
std::string_view error_kind_name(ErrorKind kind);

struct Error {
  ErrorKind kind = ErrorKind::Internal;
  std::string message;  // a fixed lower-case English sentence, e.g. "the recognizer stopped"

  friend bool operator==(const Error&, const Error&) = default;
};

// Result<T>: a value or the Error that prevented it.
template <class T>
using Result = std::expected<T, Error>;

// fail: the unexpected value of an Error, for `return fail(ErrorKind::Io, "...")`.
inline std::unexpected<Error> fail(ErrorKind kind, std::string message) {
  return std::unexpected(Error{kind, std::move(message)});
}

}  // namespace tavro
