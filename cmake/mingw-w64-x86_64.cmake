# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread
# model, which std::thread needs). Everything but the system DLLs is linked
# statically, so each .exe runs on its own. Programs built here run under
# Wine through wine-starten.sh, which CTest puts in front of every test.
#
#   cmake -S . -B build/mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMSI_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OMSI_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMSI_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${OMSI_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OMSI_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthreads go into the .exe instead of DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-starten.sh)
# Test programs cannot run while they are built (that would need Wine in
# the build); CTest lists their tests when it runs them instead.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
# GoogleTest built from Debian's source package for this target.
set(GTest_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-gtest CACHE PATH "GoogleTest for MinGW")
