# The product's compilers for the processor the including file sets (CMAKE_SYSTEM_PROCESSOR:
# i686 or x86_64): mingw-w64 GCC of the win32 thread model, whose runtime needs no POSIX threads
# library (the program has one thread).
set(CMAKE_SYSTEM_NAME Windows)
set(TOOLCHAIN_PREFIX ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${TOOLCHAIN_PREFIX}-gcc-win32)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-win32)
set(CMAKE_RC_COMPILER ${TOOLCHAIN_PREFIX}-windres)
# The linker's archive of a program's objects (objects.a) holds link-time-optimised objects,
# which only GCC's own ar can index: it knows where the compiler's plugin is.
set(CMAKE_AR ${TOOLCHAIN_PREFIX}-gcc-ar-win32)
set(CMAKE_RANLIB ${TOOLCHAIN_PREFIX}-gcc-ranlib-win32)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
