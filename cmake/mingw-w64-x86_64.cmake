# Cross-build for 64-bit Windows with Debian's mingw-w64 (posix thread model,
# which std::thread and std::mutex need). The Qt and zlib built for Windows
# are found under KORVEL_WINDOWS_DEPS (the cache of scripts/build-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_AR ${_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_triple}-ranlib CACHE FILEPATH "")

if(NOT KORVEL_WINDOWS_DEPS)
  if(DEFINED ENV{KORVEL_WINDOWS_CACHE})
    set(KORVEL_WINDOWS_DEPS $ENV{KORVEL_WINDOWS_CACHE})
  else()
    set(KORVEL_WINDOWS_DEPS $ENV{HOME}/.cache/korvel-windows)
  endif()
endif()
set(KORVEL_WINDOWS_DEPS ${KORVEL_WINDOWS_DEPS} CACHE PATH "Qt and zlib built for Windows")
# try_compile projects see the same folder.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVEL_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH /usr/${_triple} ${KORVEL_WINDOWS_DEPS}/qt5 ${KORVEL_WINDOWS_DEPS}/zlib
    ${KORVEL_WINDOWS_DEPS}/sodium)
set(CMAKE_PREFIX_PATH ${KORVEL_WINDOWS_DEPS}/qt5 ${KORVEL_WINDOWS_DEPS}/zlib ${KORVEL_WINDOWS_DEPS}/sodium)
# Programs (moc, rcc, uic) run on the build machine; everything else is the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ runtime goes into every binary, so the package needs no mingw DLLs
# beside the ones Qt brings.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
