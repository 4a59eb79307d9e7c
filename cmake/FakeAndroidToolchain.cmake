# Stands in for the NDK's toolchain file in a configure-only check (tests/CMakeLists.txt): it sets
# what the NDK's file sets that our build files read, and keeps this machine's compiler, so the
# Android branch of the build files is configured without an NDK. Nothing is built with it.
set(ANDROID TRUE)
set(ANDROID_ABI arm64-v8a)
set(ANDROID_PLATFORM android-24)
