# CMake toolchain: Windows x86-64 with Debian's mingw-w64 (GCC 12, posix thread
# model: the default win32 model of GCC 12 has no std::thread or std::mutex).
# The static dependencies live in the prefix named by VERUVIZAVER_MINGW_PREFIX
# (a CMake or environment variable; scripts/windows/deps.sh prints it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT VERUVIZAVER_MINGW_PREFIX)
  set(VERUVIZAVER_MINGW_PREFIX "$ENV{VERUVIZAVER_MINGW_PREFIX}")
endif()
# try_compile projects read this file again and see only the environment.
set(ENV{VERUVIZAVER_MINGW_PREFIX} "${VERUVIZAVER_MINGW_PREFIX}")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${VERUVIZAVER_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees only the prefix and gives the flags for static linking.
set(ENV{PKG_CONFIG_LIBDIR} "${VERUVIZAVER_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(PKG_CONFIG_ARGN --static)

# Fully static programs: no libstdc++, libgcc or winpthread DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)
set(OPENSSL_ROOT_DIR "${VERUVIZAVER_MINGW_PREFIX}")

# Test discovery, ctest and custom commands run the programs through Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run")
