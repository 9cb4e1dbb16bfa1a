#include "platform/linux/key_file_protection.h"

#include <memory>
#include <string>
#include <utility>

#include <openssl/evp.h>

#include "base/files.h"
#include "base/random.h"

namespace tavro::platform {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kNonceBytes = 12;
constexpr std::size_t kTagBytes = 16;
constexpr std::string_view kDoesNotOpen = "the protected data does not open";

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

const unsigned char* bytes_of(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes_of(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

class KeyFileProtection final : public DataProtection {
 public:
  explicit KeyFileProtection(std::filesystem::path key_file) : key_file_(std::move(key_file)) {}

  Result<std::string> protect(std::string_view plain) override {
    const std::string key = TAVRO_TRY(user_key(true));
    const auto nonce = TAVRO_TRY(base::random_bytes(kNonceBytes));
    std::string sealed(nonce.begin(), nonce.end());
    sealed.resize(kNonceBytes + plain.size() + kTagBytes);
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool done =
        cipher && EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(sealed)) == 1 &&
        EVP_EncryptUpdate(cipher.get(), bytes_of(sealed) + kNonceBytes, &length, bytes_of(plain),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(cipher.get(), bytes_of(sealed) + kNonceBytes + length, &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, kTagBytes,
                            bytes_of(sealed) + kNonceBytes + plain.size()) == 1;
    if (!done) return fail(ErrorKind::Internal, "the data could not be protected");
    return sealed;
  }

  Result<std::string> unprotect(std::string_view sealed) override {
    if (sealed.size() < kNonceBytes + kTagBytes) return fail(ErrorKind::InvalidInput, std::string(kDoesNotOpen));
    const std::string key = TAVRO_TRY(user_key(false));
    const std::size_t size = sealed.size() - kNonceBytes - kTagBytes;
    std::string plain(size, '\0');
    std::string tag(sealed.substr(kNonceBytes + size));
    Cipher cipher(EVP_CIPHER_CTX_new());
    int length = 0;
    const bool done =
        cipher && EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(sealed)) == 1 &&
        EVP_DecryptUpdate(cipher.get(), bytes_of(plain), &length, bytes_of(sealed) + kNonceBytes,
                          static_cast<int>(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, bytes_of(tag)) == 1 &&
        EVP_DecryptFinal_ex(cipher.get(), bytes_of(plain) + length, &length) == 1;
    if (!done) return fail(ErrorKind::InvalidInput, std::string(kDoesNotOpen));
    return plain;
  }

 private:
  // The user's key; made when `make` and there is none. A key file of another size is no key.
  Result<std::string> user_key(bool make) {
    auto key = base::read_file(key_file_, kKeyBytes + 1);
    if (key && key->size() == kKeyBytes) return std::move(*key);
    if (!make || (!key && key.error().kind != ErrorKind::NotFound)) {
      return fail(ErrorKind::Io, "the data protection key could not be read");
    }
    TAVRO_TRY(base::ensure_private_folder(key_file_.parent_path()));
    const auto fresh = TAVRO_TRY(base::random_bytes(kKeyBytes));
    std::string made(fresh.begin(), fresh.end());
    TAVRO_TRY(base::write_file_atomic(key_file_, made, base::kPrivateFile));
    return made;
  }

  std::filesystem::path key_file_;
};

}  // namespace

std::unique_ptr<DataProtection> key_file_protection(std::filesystem::path key_file) {
  return std::make_unique<KeyFileProtection>(std::move(key_file));
}

}  // namespace tavro::platform
