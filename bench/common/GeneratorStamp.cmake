# Writes OUT, a header naming the data generator the benchmarks link (the archive IN, its SHA-256,
# and the project's VERSION), only when that changed: a data set cached by an earlier build is used
# only when this stamp is the one it was written with.
file(SHA256 "${IN}" hash)
set(text "// Written by the build: the generator of the benchmarks' cached data sets.\n#pragma once\n#define VELKO_BENCH_GENERATOR \"${VERSION} ${hash}\"\n")
set(old "")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
