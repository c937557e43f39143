# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which
# std::thread and std::mutex need). Libraries and headers come from the target's own root
# (/usr/x86_64-w64-mingw32: zlib from libz-mingw-w64-dev), programs from the build machine.
# Built programs run under Wine, so ctest and test discovery can run them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KVO_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${KVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${KVO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe per program: no MinGW runtime DLLs to find beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(KVO_WINE wine)
if(KVO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KVO_WINE})
endif()
