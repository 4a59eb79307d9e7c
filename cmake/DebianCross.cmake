# Shared part of the toolchain files for Debian's cross compilers: set NOVAREN_CROSS_TRIPLET,
# CMAKE_SYSTEM_PROCESSOR and NOVAREN_CROSS_QEMU, then include this. The target's libraries are
# Debian's multiarch packages (libfoo-dev:arm64, scripts/setup --cross) under /usr/lib/<triplet>,
# beside this machine's own, so the sysroot is / and no find root path is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${NOVAREN_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${NOVAREN_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${NOVAREN_CROSS_TRIPLET})

# pkg-config reads the target's .pc files only, never this machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${NOVAREN_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Tests run under qemu-user. No -L: the multiarch C library under /usr/lib/<triplet> is found
# by the target's own loader; pointing qemu at /usr/<triplet> pairs the cross toolchain's loader
# with that C library, which hangs thread exits.
find_program(NOVAREN_QEMU ${NOVAREN_CROSS_QEMU})
if(NOVAREN_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NOVAREN_QEMU})
endif()
