// libcurl's process-wide set-up, for every library that calls libcurl (the llama-server client here, the cloud
// agent, the model downloads): curl_global_init runs once in the process, never twice at the same time.
//
//   if (!translate::curl_global_ready()) return fail(ErrorKind::Unavailable, "the HTTP client could not start");
#pragma once

namespace tavro::translate {

// curl_global_ready: whether libcurl is set up; the first call sets it up, every later one gives its answer.
// Any thread.
[[nodiscard]] bool curl_global_ready();

}  // namespace tavro::translate
