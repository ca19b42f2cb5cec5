# Windows build (MinGW-w64): the three setup programs, the game's executable, the UI driver and the
# Windows test suite. The programs are one file each that imports only system DLLs.
#
# ZARLO_PACKAGE / ZARLO_DIGEST: the package archive and its digest carried by Setup.exe.
# ZARLO_ADDON_PACKAGE / ZARLO_ADDON_DIGEST: the same for AddOnSetup.exe.
# Without them only the programs that carry no package are defined (Uninstall.exe goes into the package).
# ZARLO_ART_DIR: the folder where the art generator wrote background.bmp, page.bmp and zarlo.ico.
set(ZARLO_ART_DIR "" CACHE PATH "generated pictures and icon")
set(ZARLO_PACKAGE "" CACHE FILEPATH "package archive for Setup.exe")
set(ZARLO_DIGEST "" CACHE FILEPATH "digest for Setup.exe")
set(ZARLO_ADDON_PACKAGE "" CACHE FILEPATH "package archive for AddOnSetup.exe")
set(ZARLO_ADDON_DIGEST "" CACHE FILEPATH "digest for AddOnSetup.exe")

set(CMAKE_BUILD_TYPE MinSizeRel)
# Small programs: no unwind tables (nothing unwinds without exceptions), no stack protector or guarded
# function statics (both would pull runtime code in), no jump tables (a switch's table lies among its
# file's shared constants and would keep every function it jumps into: the install run's steps in the
# uninstaller, as soon as another function of that file has a constant there). A program (not a DLL)
# loads at its fixed base, so it carries no relocation section.
set(SMALL_FLAGS -Os -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -fno-unwind-tables
    -fno-stack-protector -fno-threadsafe-statics -ffunction-sections -fno-jump-tables -fno-ident -Wall -Wextra)
set(PROGRAM_LINK -static -static-libgcc -static-libstdc++ -mwindows -s -Wl,--gc-sections
    -Wl,--no-insert-timestamp -Wl,--build-id=none)
# The programs run elevated from folders anyone can write to: they keep address-space randomisation and
# data-execution prevention (their relocation section costs about 2.5 KB).
set(EXE_LINK ${PROGRAM_LINK} -Wl,--dynamicbase -Wl,--nxcompat)
# The setup programs start at ProgramStart (app/program_start.cpp) without the C runtime's start-up code.
set(SETUP_LINK -nostartfiles -Wl,-e,_ProgramStart)
set(SYSTEM_LIBS comctl32 ole32 oleaut32 uuid shlwapi shell32 advapi32 gdi32 user32 kernel32)
# libdeflate's decompressor, from the Debian source that scripts/bootstrap fetched into build/third_party
# (pinned and checked there): only the files that inflate a zlib stream, built for speed.
set(LIBDEFLATE_DIR ${CMAKE_SOURCE_DIR}/build/third_party/libdeflate-1.14 CACHE PATH "libdeflate source")
set(LIBDEFLATE_SOURCES deflate_decompress.c zlib_decompress.c adler32.c utils.c x86/cpu_features.c)
list(TRANSFORM LIBDEFLATE_SOURCES PREPEND ${LIBDEFLATE_DIR}/lib/)
add_library(inflate_lib STATIC ${LIBDEFLATE_SOURCES})
target_include_directories(inflate_lib SYSTEM PUBLIC ${LIBDEFLATE_DIR})
target_compile_options(inflate_lib PRIVATE -O2 -fno-asynchronous-unwind-tables -fno-unwind-tables
  -fno-stack-protector -ffunction-sections -fno-ident)

file(GLOB WIZARD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/wizard/*.cpp)
file(GLOB APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX "entry_point\\.cpp$")

# Everything but the entry point and the setup kind, so that the Windows tests link the same code.
add_library(zwin STATIC ${CORE_PORTABLE} ${CORE_WIN32} ${WIZARD_SOURCES} ${APP_SOURCES})
target_include_directories(zwin PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(zwin PRIVATE ${SMALL_FLAGS})
target_compile_definitions(zwin PUBLIC WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0501 WINVER=0x0501)
target_link_libraries(zwin PUBLIC inflate_lib ${SYSTEM_LIBS})

# The largest package a setup program can carry, from the one place that states it.
file(STRINGS ${CMAKE_SOURCE_DIR}/archive/format.h limit_line REGEX "kPackageSizeLimit = ")
string(REGEX MATCH "= ([0-9]+)u << ([0-9]+)" limit_line "${limit_line}")
math(EXPR PACKAGE_SIZE_LIMIT "${CMAKE_MATCH_1} << ${CMAKE_MATCH_2}")

# One setup program per setup kind; the kind is a constant defined in a file of its own. description is
# what its file properties say it is.
function(zarlo_program name kind description payload_package payload_digest)
  set(kind_file ${CMAKE_BINARY_DIR}/${name}_kind.cpp)
  file(WRITE ${kind_file}.in "#include \"base/setup_kind.h\"\n#include \"wizard/controller.h\"\n"
    "const SetupKind kSetupKind = ${kind};\nint RunWizard() { return Run${kind}(); }\n"
    "int RunUnattended() { return RunUnattended${kind}(); }\n")
  configure_file(${kind_file}.in ${kind_file} COPYONLY)
  set(rc_file ${CMAKE_BINARY_DIR}/${name}.rc)
  string(CONCAT rc_text "#define ZARLO_FILE_DESCRIPTION \"${description}\"\n"
    "#define ZARLO_PROGRAM_FILE \"${name}.exe\"\n#include \"resources/program.rc\"\n")
  # The resource compiler names no dependencies: every file the resources are made of is listed here.
  file(GLOB rc_depends ${CMAKE_SOURCE_DIR}/resources/*.rc ${CMAKE_SOURCE_DIR}/resources/*.manifest
    ${CMAKE_SOURCE_DIR}/base/version.h)
  if(ZARLO_ART_DIR)
    list(APPEND rc_depends ${ZARLO_ART_DIR}/background.bmp ${ZARLO_ART_DIR}/page.bmp ${ZARLO_ART_DIR}/zarlo.ico)
  endif()
  # Only Setup.exe shows the licence page.
  if(kind STREQUAL FullSetup)
    string(APPEND rc_text "IDR_LICENCE BINARY \"${CMAKE_SOURCE_DIR}/resources/licence.txt\"\n")
    list(APPEND rc_depends ${CMAKE_SOURCE_DIR}/resources/licence.txt)
  endif()
  if(payload_package)
    file(SIZE ${payload_package} package_size)
    if(NOT package_size LESS PACKAGE_SIZE_LIMIT)
      message(FATAL_ERROR "${payload_package} is ${package_size} bytes; a setup program can carry a package "
        "of less than ${PACKAGE_SIZE_LIMIT} bytes")
    endif()
    string(APPEND rc_text "IDR_PACKAGE BINARY \"${payload_package}\"\nIDR_DIGEST BINARY \"${payload_digest}\"\n")
    list(APPEND rc_depends ${payload_package} ${payload_digest})
  endif()
  file(WRITE ${rc_file}.in "${rc_text}")
  configure_file(${rc_file}.in ${rc_file} COPYONLY)
  add_executable(${name} WIN32 ${CMAKE_SOURCE_DIR}/app/entry_point.cpp ${kind_file} ${rc_file})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${SMALL_FLAGS}>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${ZARLO_ART_DIR})
  target_link_options(${name} PRIVATE ${EXE_LINK} ${SETUP_LINK})
  target_link_libraries(${name} PRIVATE zwin)
  set_source_files_properties(${rc_file} PROPERTIES OBJECT_DEPENDS "${rc_depends}")
  if(payload_package)
    # Sections on page boundaries in the file as in memory, so that the package is mapped straight from
    # the file: Wine reads an image laid out on smaller boundaries into private memory at start-up (the
    # whole package, before the first window).
    target_link_options(${name} PRIVATE -Wl,--file-alignment,0x1000)
  endif()
endfunction()

zarlo_program(Uninstall Uninstaller "Zarlo Uninstaller" "" "")
if(ZARLO_PACKAGE)
  zarlo_program(Setup FullSetup "Zarlo Setup" ${ZARLO_PACKAGE} ${ZARLO_DIGEST})
endif()
if(ZARLO_ADDON_PACKAGE)
  zarlo_program(AddOnSetup AddOnSetup "Zarlo Add-On Setup" ${ZARLO_ADDON_PACKAGE} ${ZARLO_ADDON_DIGEST})
endif()

# The copy's floor for bench/installer.sh: a console program that carries the same package.
if(ZARLO_PACKAGE)
  set(floor_rc ${CMAKE_BINARY_DIR}/floor.rc)
  file(WRITE ${floor_rc}.in "#include \"base/ids.h\"\nIDR_PACKAGE BINARY \"${ZARLO_PACKAGE}\"\nIDR_DIGEST BINARY \"${ZARLO_DIGEST}\"\n")
  configure_file(${floor_rc}.in ${floor_rc} COPYONLY)
  set_source_files_properties(${floor_rc} PROPERTIES OBJECT_DEPENDS "${ZARLO_PACKAGE};${ZARLO_DIGEST}")
  add_executable(floor ${CMAKE_SOURCE_DIR}/bench/floor/floor.cpp ${CMAKE_SOURCE_DIR}/archive/md5.cpp ${floor_rc})
  target_include_directories(floor PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(floor PRIVATE -O2)
  target_link_options(floor PRIVATE -static -s)
  target_link_libraries(floor PRIVATE inflate_lib)
endif()

# The pages' control ids for the end-to-end scripts, from the one list in base/ids.h: IDC_NEXT becomes
# ID_NEXT=1002 in control_ids.sh beside the UI driver (tests/e2e/lib.sh reads it).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/base/ids.h)
file(STRINGS ${CMAKE_SOURCE_DIR}/base/ids.h control_ids REGEX "^#define IDC_[A-Z_]+ [0-9]+$")
set(control_ids_text "# Generated from base/ids.h by cmake/windows.cmake.\n")
foreach(line ${control_ids})
  string(REGEX REPLACE "^#define IDC_([A-Z_]+) ([0-9]+)$" "ID_\\1=\\2" assignment "${line}")
  string(APPEND control_ids_text "${assignment}\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/control_ids.sh.in "${control_ids_text}")
configure_file(${CMAKE_BINARY_DIR}/control_ids.sh.in ${CMAKE_BINARY_DIR}/control_ids.sh COPYONLY)

# Other Windows programs, each built from the sources of its folder (named after it).
function(windows_program folder)
  get_filename_component(name ${folder} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.rc)
  add_executable(${name} WIN32 ${sources})
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${SMALL_FLAGS}>)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${ZARLO_ART_DIR})
  target_link_options(${name} PRIVATE ${EXE_LINK})
  target_link_libraries(${name} PRIVATE ${SYSTEM_LIBS})
endfunction()

windows_program(tools/zarlo_game)     # the game's Zarlo.exe: a window titled Zarlo
windows_program(tests/e2e/ui_driver)  # drives the setup programs' windows in the end-to-end tests
windows_program(tests/e2e/dll_probe)  # the DLL-safety fixture: loads DLLs as an unhardened program would

# A test DLL, <folder>.dll, built from the sources of its folder.
function(test_dll folder)
  get_filename_component(name ${folder} NAME)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${name} SHARED ${sources})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_compile_options(${name} PRIVATE ${SMALL_FLAGS})
  target_link_options(${name} PRIVATE ${PROGRAM_LINK})
endfunction()

test_dll(tests/e2e/marker_dll)  # a planted stand-in for a system DLL: records who loads it

# Windows tests: GoogleTest from Debian's sources, linked statically, run under Wine.
file(GLOB windows_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/windows/*.cpp)
if(windows_tests AND EXISTS /usr/src/googletest/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  add_executable(windows_tests ${windows_tests} ${CMAKE_SOURCE_DIR}/tests/windows/test_kind.cc)
  # The tests build their package fixtures with MinGW's zlib (the programs themselves do not link it).
  find_library(ZLIB_SYSTEM libz.a REQUIRED)
  target_link_libraries(windows_tests PRIVATE zwin gtest_main ${ZLIB_SYSTEM})
  target_link_options(windows_tests PRIVATE -static -static-libgcc -static-libstdc++)
  # The tests run as the programs run: with the programs' application manifest (their code page among
  # its settings) beside the test program, where the system reads it for a program without one inside.
  configure_file(${CMAKE_SOURCE_DIR}/resources/program.manifest ${CMAKE_BINARY_DIR}/windows_tests.exe.manifest
                 COPYONLY)
endif()
