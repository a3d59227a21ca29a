# Cross-building tovik.exe for Windows on Linux with mingw-w64, for TOVIK_MINGW_ARCH
# (x86_64, or i686 for the 32-bit Windows on which NTVDM runs DOS programs). The POSIX
# thread model, for std::thread; everything linked in, so that the program needs no DLL.
if(NOT TOVIK_MINGW_ARCH)
    set(TOVIK_MINGW_ARCH x86_64)
endif()
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${TOVIK_MINGW_ARCH})
set(CMAKE_C_COMPILER ${TOVIK_MINGW_ARCH}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIK_MINGW_ARCH}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIK_MINGW_ARCH}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_MINGW_ARCH}-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GCC 12 warns of overlapping copies inside std::string that cannot happen (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
# The tests run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
