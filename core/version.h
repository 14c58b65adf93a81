// The program's name, version and authorship notice, as the settings file
// and the version window use them.
#pragma once

#include <string_view>

#include "core/notice.h"

namespace zorvel {

inline constexpr std::string_view kProgramName = "Zorvel";
inline constexpr std::string_view kVersion = ZORVEL_VERSION;
inline constexpr std::string_view kAuthorshipNotice = ZORVEL_AUTHORSHIP_NOTICE;

}  // namespace zorvel
