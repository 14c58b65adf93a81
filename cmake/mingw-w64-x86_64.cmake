# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the -posix
# compilers: their C++ library has std::thread and std::mutex):
#   cmake -S <source> -B <build> --toolchain cmake/mingw-w64-x86_64.cmake
# Executables link statically, so they need no DLL beside them, and run here
# under Wine (ctest prefixes them with wine).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORVEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORVEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORVEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORVEL_MINGW_TRIPLE}-windres)

# Headers and libraries come from the cross tree only; programs run here.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORVEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(ZORVEL_WINE wine)
if(ZORVEL_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZORVEL_WINE})
endif()
