/*
 * Lowers and restores the two DAC-override capabilities in the calling thread's effective set
 * through raw capget and capset. The constructor clears them. The destructor raises them again,
 * but only those still in the permitted set.
 */
#include "tests/support/capabilities.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace zorvel::test {

namespace {

constexpr unsigned kDacBits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

bool GetCaps(__user_cap_header_struct* header, __user_cap_data_struct* data) {
  header->version = _LINUX_CAPABILITY_VERSION_3;
  header->pid = 0;
  return ::syscall(SYS_capget, header, data) == 0;
}

void SetEffective(bool keep_dac) {
  __user_cap_header_struct header{};
  // Version 3 uses two data words. Both DAC capabilities sit in the first word, so the second goes
  // back to capset unchanged.
  __user_cap_data_struct data[2]{};
  if (!GetCaps(&header, data)) throw std::runtime_error("capget failed");
  if (keep_dac) {
    data[0].effective |= kDacBits & data[0].permitted;
  } else {
    data[0].effective &= ~kDacBits;
  }
  if (::syscall(SYS_capset, &header, data) != 0) throw std::runtime_error("capset failed");
}

}  // namespace

DropDacCapabilities::DropDacCapabilities() {
  // Only the effective set changes (per thread), so the destructor can raise
  // them again from the permitted set.
  SetEffective(false);
  dropped_ = true;
}

DropDacCapabilities::~DropDacCapabilities() {
  if (dropped_) SetEffective(true);
}

}  // namespace zorvel::test
