# Cross-building tovik.exe for Windows on Linux with mingw-w64 (x86_64). The POSIX thread
# model, for std::thread; everything linked in, so that the program needs no DLL.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# GCC 12 warns of overlapping copies inside std::string that cannot happen (GCC bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
# The tests run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
