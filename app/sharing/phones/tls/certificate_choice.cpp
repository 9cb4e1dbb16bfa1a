#include "sharing/phones/tls/certificate_choice.h"

#include <mutex>
#include <utility>

namespace tavro::app::sharing {

void certificate_choice_trust(CertificateChoice& choice, std::string name,
                              std::shared_ptr<const TlsIdentity> identity) {
  std::optional<std::string> old_name(std::move(name));
  {
    std::unique_lock lock(choice.lock);
    std::swap(choice.trusted_name, old_name);
    std::swap(choice.trusted, identity);
  }
}

}  // namespace tavro::app::sharing
