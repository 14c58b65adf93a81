// The check every fuzz target states its invariants with: a violated one is
// reported and stops the process at once, so libFuzzer saves the input.
#pragma once

#include <cstdio>

#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) {                                                                        \
      std::fprintf(stderr, "%s:%d: invariant violated: %s\n", __FILE__, __LINE__, #condition); \
      std::fflush(stderr);                                                                     \
      __builtin_trap();                                                                        \
    }                                                                                          \
  } while (0)
