// The program's name and version, as the settings file and the version
// window use them.
#pragma once

#include <string_view>

namespace zorvel {

inline constexpr std::string_view kProgramName = "Zorvel";
inline constexpr std::string_view kVersion = ZORVEL_VERSION;

}  // namespace zorvel
