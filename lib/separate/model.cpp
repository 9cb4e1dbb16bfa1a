/*
 * Checks that the model file exists, then builds a session on it; a failure in a runtime step
 * comes back as a Model error.
 */
#include "separate/model.h"

#include <system_error>

#include "runtime/session_builder.h"

namespace tavro::separate {

SeparateResult<runtime::Session> separation_model_load(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / kModelFile;
  // The error_code overload does not throw; a path that cannot be checked also counts as not
  // found.
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    return std::unexpected(SeparateError::message(path.string() + ": not found", ErrorKind::NotFound));
  }
  auto builder = runtime::cpu_session_builder();
  if (!builder) return std::unexpected(SeparateError::model(builder.error()));
  if (auto threads = builder->set_intra_op_threads(2); !threads) {
    return std::unexpected(SeparateError::model(threads.error()));
  }
  auto session = builder->build_from_file(path);
  if (!session) return std::unexpected(SeparateError::model(session.error()));
  return std::move(*session);
}

}  // namespace tavro::separate
