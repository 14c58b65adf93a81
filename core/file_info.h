// What the information panel shows of one file: its size and times, the
// first bytes of its content, and the size as text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace zorvel {

// The number of content bytes the panel draws.
inline constexpr std::size_t kSampleSize = 260;

struct Timestamp {
  std::int64_t seconds = 0;  // since 1970-01-01 UTC
  std::uint32_t nanoseconds = 0;
};

struct FileDetails {
  std::uint64_t size = 0;
  // The creation (birth) time, where the file system records one.
  std::optional<Timestamp> created;
  Timestamp modified;
  // A placeholder whose content lives elsewhere (Windows' cloud files):
  // reading its first bytes would fetch it.
  bool in_cloud = false;
};

// Looks the listed file `path` up without following a final link, whatever
// the length of the path. On success fills `*details`.
SysResult LookUpFileDetails(std::string_view path, FileDetails* details);

// Reads at most kSampleSize bytes from the start of the file `path` into
// `*sample`, zero-filled first. Only a regular file is opened: anything else
// (a link, a FIFO, a device, a socket) fails with EINVAL and is never opened;
// so does a placeholder whose content lives elsewhere (FileDetails::in_cloud),
// which is never opened for its data. Fails only when the file cannot be
// opened; a short or failed read leaves the rest zero.
SysResult ReadFileSample(std::string_view path, std::array<char, kSampleSize>* sample);

// The size text: empty up to 1000 bytes, then KB, MB or GB in steps of 1000,
// with at most 15 significant digits, no exponent, no trailing zeros, and
// `decimal` as the decimal separator.
std::string FormatFileSize(std::uint64_t size, std::string_view decimal);

}  // namespace zorvel
