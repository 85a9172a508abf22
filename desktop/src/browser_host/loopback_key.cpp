#include "loopback_key.h"

#include <array>
#include <cstddef>

#ifdef _WIN32
#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>
#else
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#endif

namespace kerfwise::browser_host {
namespace {

constexpr std::size_t kKeyBytes = 32;

std::string hex_text(const std::array<unsigned char, kKeyBytes>& bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0f]);
  }
  return text;
}

}  // namespace

Expected<std::string> new_loopback_key() {
  std::array<unsigned char, kKeyBytes> bytes{};
#ifdef _WIN32
  const NTSTATUS status = BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()),
                                          BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (status != 0) {
    return fail("The system's random generator failed (status " + std::to_string(status) + ")");
  }
#else
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(std::string("The system's random generator failed: ") + std::strerror(errno));
    }
    filled += static_cast<std::size_t>(got);
  }
#endif
  return hex_text(bytes);
}

}  // namespace kerfwise::browser_host
