# 32-bit ARM (the phones' armeabi-v7a, hard-float calling) with Debian's cross compiler; tests
# run under qemu-arm.
set(NOVAREN_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(NOVAREN_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
