# Native build: portable core on the POSIX back end, the maker's tools and the host tests.
option(ZARLO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZARLO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
add_compile_options(-Wall -Wextra)

option(ZARLO_SANITIZE_THREADS "Build with ThreadSanitizer" OFF)
if(ZARLO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZARLO_SANITIZE_THREADS)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)
find_library(DEFLATE_LIB deflate REQUIRED)

add_library(zcore STATIC ${CORE_PORTABLE} ${CORE_POSIX})
target_include_directories(zcore PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(zcore PUBLIC ${DEFLATE_LIB} ZLIB::ZLIB)

# A maker's tool: a native program built from the sources of tools/<name>/.
function(host_tool name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/${name}/*.cpp)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zcore ${DEFLATE_LIB} Threads::Threads)
endfunction()

host_tool(zpack)    # the packer
host_tool(gamegen)  # the sample game generator
host_tool(artgen)   # the art generator (pictures and icon)

# Host tests.
file(GLOB host_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/*.cpp)
if(host_tests)
  find_package(GTest REQUIRED)
  # The packer's code (all but its main) is tested directly.
  file(GLOB zpack_lib CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/zpack/*.cpp)
  list(REMOVE_ITEM zpack_lib ${CMAKE_SOURCE_DIR}/tools/zpack/main.cpp)
  add_executable(host_tests ${host_tests} ${zpack_lib})
  target_link_libraries(host_tests PRIVATE zcore ${DEFLATE_LIB} crypto GTest::gtest_main Threads::Threads)
  # The signing tests make their throwaway certificates with tests/signing/make_certs.sh.
  target_compile_definitions(host_tests PRIVATE ZARLO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()

# libFuzzer targets: one executable per file in tests/fuzz.
if(ZARLO_FUZZ)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    add_executable(fuzz_${name} ${f})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE zcore)
  endforeach()
  target_compile_options(zcore PRIVATE -fsanitize=fuzzer-no-link)
endif()

# Benchmarks that are C++ programs.
file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(f ${bench_sources})
  get_filename_component(name ${f} NAME_WE)
  add_executable(bench_${name} ${f})
  target_link_libraries(bench_${name} PRIVATE zcore ${DEFLATE_LIB} crypto Threads::Threads)
endforeach()

# The pictures are computed in floating point: keep every operation rounded on its own so the bytes are
# the same on every build machine.
# The packer reads the signer out of a signed program's PKCS#7 signature with OpenSSL.
if(TARGET zpack)
  target_link_libraries(zpack PRIVATE crypto)
endif()
if(TARGET artgen)
  target_compile_options(artgen PRIVATE -ffp-contract=off)
endif()
