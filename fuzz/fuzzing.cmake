# Included from the top-level CMakeLists.txt before the libraries, so that
# libFuzzer's coverage instrumentation reaches their code. Where the compiler
# has no libFuzzer, the fuzz targets are linked with the seeded random driver
# instead and nothing is added here.
include(CheckCXXSourceCompiles)

set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
set(CMAKE_REQUIRED_LINK_OPTIONS "-fsanitize=fuzzer")
check_cxx_source_compiles([[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *, size_t) { return 0; }
]] DMRX318_HAVE_LIBFUZZER)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

if(DMRX318_HAVE_LIBFUZZER)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
