# Cross build for 64-bit Arm Linux (the phone's processor) with Debian's
# cross compiler and the :arm64 development packages. Programs built here run
# on an x86 machine under qemu-user, which ctest and test discovery use as the
# emulator. scripts/deps-arm64.sh installs what this file expects.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the target")

# Target libraries live in the multiarch folders; never pick up host ones.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Programs run on the multiarch runtime (libc6:arm64, which the :arm64
# development packages bring): its dynamic loader and its C library are one
# build. The cross compiler's own copy in /usr/aarch64-linux-gnu is an older
# build of the same version; loading its loader with the multiarch C library
# (which is what `-L /usr/aarch64-linux-gnu` does, the other libraries being
# multiarch only) mixes the two, and every new thread or forked child then
# hangs before its first system call. TETRAPOD_EMULATOR tells a test it runs
# emulated (tests/support/emulation.h).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/;-E;TETRAPOD_EMULATOR=qemu-aarch64)

# The phone's renderer: ask for an OpenGL ES 3.0 context first.
set(TETRAPOD_GLES ON CACHE BOOL "Prefer an OpenGL ES 3.0 context")
