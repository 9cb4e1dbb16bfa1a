/*
 * Seals small secrets with AES-256-GCM under a per-user key kept in a file. Both protect and
 * unprotect fetch the key through user_key on each call, but only protect lets it make one,
 * through key_make. The object holds nothing but the path, so callers and processes meet only at
 * the file, and key_make settles their races with a hard link. Errors from sealing are folded into
 * one message, while opening tells an unreadable key from a text that does not open.
 */
#include "platform/linux/key_file_protection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include <openssl/evp.h>

#include "base/child.h"
#include "base/files.h"
#include "base/random.h"

namespace tavro::platform {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr char kVersion = 1;
// Version byte and nonce, 13 bytes, after which the cipher text starts.
constexpr std::size_t kHeadBytes = 1 + kNonceBytes;

// Lets unique_ptr release the context on every way out; OpenSSL also wipes the key material it
// holds.
struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// The OpenSSL calls take int lengths; the secrets sealed here are far smaller.
bool fits(std::string_view text) { return text.size() < (std::size_t{1} << 30); }

Error not_encrypted() { return Error{ErrorKind::Io, std::string(kNotEncrypted)}; }
Error not_decrypted() { return Error{ErrorKind::InvalidInput, std::string(kNotDecrypted)}; }

// A write may take only part of the bytes, so it goes on with the rest. An interrupted call is
// repeated, and a write of zero bytes counts as failure, which rules out an endless loop.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

// Flushing a file does not flush its name in the folder; this does. It is best effort: a folder
// that cannot be opened or flushed is not reported.
void sync_folder(const std::filesystem::path& folder) {
  base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) (void)::fsync(fd.get());
}

class KeyFileProtection final : public DataProtection {
 public:
  explicit KeyFileProtection(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

  // Builds the result in one buffer: 14 bytes of plain text give 1 + 12 + 14 + 16 = 43. The
  // associated text is authenticated but not stored, so the caller must supply the same one to
  // unprotect.
  Result<std::string> protect(std::string_view plain, std::string_view associated) override {
    if (!fits(plain) || !fits(associated)) return std::unexpected(not_encrypted());
    auto key = user_key(true);
    if (!key) return std::unexpected(not_encrypted());
    // GCM loses its protection if a nonce repeats under one key, so a new one is drawn for each
    // sealing.
    auto nonce = base::random_bytes(kNonceBytes);
    if (!nonce) return std::unexpected(not_encrypted());
    std::string sealed(1, kVersion);
    sealed.append(nonce->begin(), nonce->end());
    // Grown to full size before any pointer into it is taken, since a later resize could move the
    // buffer.
    sealed.resize(kHeadBytes + plain.size() + kTagBytes);
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order matters: choose the cipher, set the nonce length, then give key and nonce, then
    // the associated text (a null output marks it as such), then the plain text. The tag can be
    // read only after the final step. The first failing call stops the chain.
    const bool done = cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
                      EVP_EncryptInit_ex(cipher.get(), nullptr, nullptr, bytes_of(*key), bytes_of(sealed) + 1) == 1 &&
                      EVP_EncryptUpdate(cipher.get(), nullptr, &length, bytes_of(associated),
                                        static_cast<int>(associated.size())) == 1 &&
                      EVP_EncryptUpdate(cipher.get(), bytes_of(sealed) + kHeadBytes, &length, bytes_of(plain),
                                        static_cast<int>(plain.size())) == 1 &&
                      EVP_EncryptFinal_ex(cipher.get(), bytes_of(sealed) + kHeadBytes + length, &length) == 1 &&
                      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                                          bytes_of(sealed) + kHeadBytes + plain.size()) == 1;
    if (!done) return std::unexpected(not_encrypted());
    return sealed;
  }

  Result<std::string> unprotect(std::string_view sealed, std::string_view associated) override {
    // The length is tested first because the version byte is read next and the subtraction below
    // must not wrap. The shortest valid text is 29 bytes, an empty secret.
    if (sealed.size() < kHeadBytes + kTagBytes || sealed[0] != kVersion || !fits(sealed) || !fits(associated)) {
      return std::unexpected(not_decrypted());
    }
    auto key = user_key(false);
    // With no key nothing can ever have been sealed here, so that reads as a text that does not
    // open. A key that exists but cannot be used keeps its Io error.
    if (!key) return std::unexpected(key.error().kind == ErrorKind::NotFound ? not_decrypted() : key.error());
    // GCM cipher text is as long as the plain text: 43 sealed bytes leave 43 - 13 - 16 = 14.
    const std::size_t size = sealed.size() - kHeadBytes - kTagBytes;
    std::string plain(size, '\0');
    // Copied because OpenSSL takes the expected tag through a non-const pointer.
    std::string tag(sealed.substr(kHeadBytes + size));
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    // Mirrors protect, except that the tag is given before the final step, which is where it is
    // checked. Until then the deciphered bytes are unverified, so `plain` is returned only when
    // the whole chain succeeds.
    const bool done = cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceBytes, nullptr) == 1 &&
                      EVP_DecryptInit_ex(cipher.get(), nullptr, nullptr, bytes_of(*key), bytes_of(sealed) + 1) == 1 &&
                      EVP_DecryptUpdate(cipher.get(), nullptr, &length, bytes_of(associated),
                                        static_cast<int>(associated.size())) == 1 &&
                      EVP_DecryptUpdate(cipher.get(), bytes_of(plain), &length, bytes_of(sealed) + kHeadBytes,
                                        static_cast<int>(size)) == 1 &&
                      EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes_of(tag)) == 1 &&
                      EVP_DecryptFinal_ex(cipher.get(), bytes_of(plain) + length, &length) == 1;
    if (!done) return std::unexpected(not_decrypted());
    return plain;
  }

 private:
  // user_key: the user's key; made when `make` and there is none (NotFound without `make`). A key file of
  // another size is no key and is never replaced: what it sealed would be lost.
  Result<std::string> user_key(bool make) {
    auto key = base::read_file(key_file_, kKeyBytes + 1);
    if (key && key->size() == kKeyBytes) return std::move(*key);
    // Only a missing file leads to a new key. Any other read error, like a wrong size, ends in Io,
    // so a passing fault cannot cause a second key.
    if (!key && key.error().kind == ErrorKind::NotFound) {
      if (!make) return fail(ErrorKind::NotFound, "there is no data protection key");
      return key_make();
    }
    return fail(ErrorKind::Io, "the data protection key could not be read");
  }

  // key_make: a fresh key written and flushed under a name of its own, then linked as the key file unless
  // another maker got there first, whose key is then used.
  Result<std::string> key_make() {
    TAVRO_TRY(base::ensure_private_folder(key_file_.parent_path()));
    const auto fresh = TAVRO_TRY(base::random_bytes(kKeyBytes));
    const std::string made(fresh.begin(), fresh.end());
    // The draft lies beside the key file because a hard link cannot cross file systems.
    std::filesystem::path draft = key_file_;
    draft += ".new-" + TAVRO_TRY(base::random_hex(8));
    {
      // O_EXCL refuses a name that already exists, and the mode applies from creation, so the key
      // is at no moment readable by others.
      base::UniqueFd fd(::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (fd.get() < 0) return fail(ErrorKind::Io, "the data protection key could not be made");
      // Flushed before it gets its final name; otherwise a crash could leave a key file that is
      // empty or cut short.
      if (!write_all(fd.get(), made) || ::fsync(fd.get()) != 0) {
        (void)::unlink(draft.c_str());
        return fail(ErrorKind::Io, "the data protection key could not be made");
      }
    }
    // link fails with EEXIST when the name is taken, where rename would replace the other maker's
    // key and lose what it had sealed.
    const bool linked = ::link(draft.c_str(), key_file_.c_str()) == 0;
    // Saved at once, as the unlink that follows may change errno.
    const int link_error = errno;
    (void)::unlink(draft.c_str());
    if (!linked && link_error != EEXIST) return fail(ErrorKind::Io, "the data protection key could not be made");
    // Done by the loser of the race too, so that the winner's name is flushed before anything is
    // sealed with its key.
    sync_folder(key_file_.parent_path());
    if (linked) return made;
    // The winner linked its file only after writing it in full, so this read does not meet a
    // half-written key.
    auto theirs = base::read_file(key_file_, kKeyBytes + 1);
    if (theirs && theirs->size() == kKeyBytes) return std::move(*theirs);
    return fail(ErrorKind::Io, "the data protection key could not be read");
  }

  std::filesystem::path key_file_;
};

}  // namespace

// Touches no file; the key is first looked for when something is sealed or opened.
std::unique_ptr<DataProtection> key_file_protection(std::filesystem::path key_file) {
  return std::make_unique<KeyFileProtection>(std::move(key_file));
}

}  // namespace tavro::platform
