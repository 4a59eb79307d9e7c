# 64-bit ARM (the phones' arm64-v8a) with Debian's cross compiler; tests run under qemu-aarch64.
set(NOVAREN_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(NOVAREN_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
