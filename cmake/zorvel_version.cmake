# Sets zorvel_version to the version of the main project's project() line, for
# the projects of their own (fuzz/, tests/win32/) that build its sources.
# Needs zorvel_root, the main project's folder.
file(STRINGS ${zorvel_root}/CMakeLists.txt zorvel_project_line REGEX "^project\\(Zorvel VERSION ")
string(REGEX MATCH "VERSION ([0-9.]+)" _ "${zorvel_project_line}")
set(zorvel_version "${CMAKE_MATCH_1}")
if(zorvel_version STREQUAL "")
  message(FATAL_ERROR "No version in the project() line of ${zorvel_root}/CMakeLists.txt")
endif()
