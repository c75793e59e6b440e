# K27305_SANITIZE: every target built with AddressSanitizer and UndefinedBehaviorSanitizer; undefined
# behaviour stops the program like a memory error does, so that a test run is clean only when none occurred.
# K27305_BUILD_FUZZ: the same, plus the coverage instrumentation libFuzzer needs, and the fuzz/ harnesses.
# Both need clang (libFuzzer and the sanitizer runtimes come with it: libclang-rt-14-dev).
option(K27305_SANITIZE "Build everything with -fsanitize=address,undefined" OFF)
option(K27305_BUILD_FUZZ "Build the libFuzzer harnesses in fuzz/ (clang, implies sanitizers)" OFF)

if(K27305_SANITIZE OR K27305_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "K27305_SANITIZE and K27305_BUILD_FUZZ need clang (CXX=clang++)")
  endif()
  set(k27305_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${k27305_sanitizers})
  add_link_options(-fsanitize=address,undefined)
endif()
if(K27305_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
