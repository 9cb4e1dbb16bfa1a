// For the update tests: a key pair that the minisign program makes in a folder, and signatures made with it,
// each as the Base64 of its file (the form the updater's key and a manifest's signature take).
//
//   auto kit = MinisignKit::make(folder.path());
//   auto signature = kit->sign(package, "timestamp:1 file:tavro.deb");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/base64.h"
#include "base/child.h"
#include "base/error.h"
#include "base/testing/temp_folder.h"

namespace tavro::app::os::testing {

struct MinisignKit {
  std::filesystem::path folder;
  std::string public_key;  // the Base64 of the public-key file

  // make: a new key pair in `folder` (no password). Fails with Unavailable when minisign does not run.
  static Result<MinisignKit> make(const std::filesystem::path& folder) {
    TAVRO_TRY(minisign({"-G", "-W", "-f", "-p", (folder / "key.pub").string(), "-s", (folder / "key.sec").string()}));
    return MinisignKit{.folder = folder, .public_key = encoded(folder / "key.pub")};
  }

  // sign: the Base64 of the signature file of `file` with the trusted comment `comment`; `legacy` signs the file
  // itself ("Ed") instead of its digest ("ED").
  Result<std::string> sign(const std::filesystem::path& file, std::string_view comment, bool legacy = false) const {
    const std::filesystem::path signature = folder / (file.filename().string() + ".minisig");
    std::vector<std::string> args = {"-S",
                                     "-s",
                                     (folder / "key.sec").string(),
                                     "-m",
                                     file.string(),
                                     "-x",
                                     signature.string(),
                                     "-t",
                                     std::string(comment)};
    if (legacy) args.insert(args.begin() + 1, "-l");
    TAVRO_TRY(minisign(std::move(args)));
    return encoded(signature);
  }

  static std::string encoded(const std::filesystem::path& file) {
    return base::base64_encode(base::testing::read_text(file));
  }

  static Result<void> minisign(std::vector<std::string> args) {
    base::ChildOptions options{.program = "minisign", .args = std::move(args)};
    options.stdout_mode = base::Stdio::Null;
    options.stderr_mode = base::Stdio::Null;
    auto child = base::start_child(options);
    if (child) {
      auto status = child->wait();
      if (status && status->success()) return {};
    }
    return fail(ErrorKind::Unavailable, "minisign did not run (tools/setup installs it)");
  }
};

}  // namespace tavro::app::os::testing
