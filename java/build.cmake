# The app's Java side for a desktop JVM (com.hv.lib), the JNI library the app loads, and (with
# NOVAREN_JAVA_TESTS) the bridge and game tests that run both in a JVM of this machine.
if(ANDROID)
  # The NDK's sysroot carries jni.h; the app's own build compiles the Java side.
  set(_jni_includes "")
else()
  find_package(Java 17 COMPONENTS Development)
  # FindJNI does not know every distribution's JDK folder; point it at the JDK whose javac was found.
  if(Java_JAVAC_EXECUTABLE AND NOT DEFINED ENV{JAVA_HOME})
    get_filename_component(_javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
    get_filename_component(_jdk_home ${_javac_real} DIRECTORY)
    get_filename_component(_jdk_home ${_jdk_home} DIRECTORY)
    set(ENV{JAVA_HOME} ${_jdk_home})
  endif()
  find_package(JNI)
  # Only the headers are needed: the library is loaded into a running VM, never linked to one. A
  # cross build takes them from this machine's JDK too (jni_md.h sizes jlong by the target's long).
  if(NOT Java_FOUND OR NOT JAVA_INCLUDE_PATH OR NOT JAVA_INCLUDE_PATH2)
    message(WARNING "No JDK found: the Java side and the JNI library are not built")
    return()
  endif()
  set(_jni_includes ${JAVA_INCLUDE_PATH} ${JAVA_INCLUDE_PATH2})
endif()

set(NOVAREN_JNI_MAP ${CMAKE_CURRENT_SOURCE_DIR}/novaren_jni.map)

function(novaren_jni_library name)
  add_library(${name} SHARED ${ARGN})
  target_include_directories(${name} SYSTEM PRIVATE ${_jni_includes})
  target_link_libraries(${name} PRIVATE novaren novaren_warnings)
  target_link_options(${name} PRIVATE "LINKER:--version-script=${NOVAREN_JNI_MAP}")
  if(NOT NOVAREN_SANITIZE AND NOT NOVAREN_TSAN AND NOT NOVAREN_FUZZ)
    # Every symbol resolved at link time: a VM's loadLibrary finds no one to provide a missing one.
    target_link_options(${name} PRIVATE "LINKER:-z,defs")
  endif()
  if(NOVAREN_BUNDLE_DEPS)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  set_target_properties(${name} PROPERTIES LINK_DEPENDS ${NOVAREN_JNI_MAP} CXX_VISIBILITY_PRESET hidden)
endfunction()

# The game library as the app loads it.
file(GLOB _jni_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/net/jni/*.cpp)
novaren_jni_library(novaren_jni ${_jni_srcs})
if(NOVAREN_TESTS)
  # The app's library carries no desktop transport.
  add_test(NAME novaren_jni_links_no_asio
    COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DLIBRARY=$<TARGET_FILE:novaren_jni> -P ${CMAKE_SOURCE_DIR}/cmake/CheckNoAsio.cmake)
  set_tests_properties(novaren_jni_links_no_asio PROPERTIES LABELS jni)
  # The VM looks up only the load hooks and the native methods; the version script hides the rest.
  # Each native method the app's Java classes declare must be there.
  set(_entry_points JNI_OnLoad JNI_OnUnload
      Java_com_hv_lib_HVNetwork_NativeCReadCB Java_com_hv_lib_HVNetwork_NativeCDisconnectCB
      Java_com_hv_lib_HVNetwork_NativeHttpCB
      Java_com_hv_lib_NovarenRenderer_nativeInit Java_com_hv_lib_NovarenRenderer_nativeStep
      Java_com_hv_lib_NovarenRenderer_nativePause Java_com_hv_lib_NovarenRenderer_nativeResume
      Java_com_hv_lib_NovarenRecorder_nativeStart Java_com_hv_lib_NovarenRecorder_nativeWrite
      Java_com_hv_lib_NovarenRecorder_nativeStop)
  list(JOIN _entry_points "," _entry_list)
  add_test(NAME novaren_jni_exports_only_the_entry_points
    COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:novaren_jni>
            "-DEXPORTS=^(JNI_OnLoad|JNI_OnUnload|Java_com_hv_lib_[A-Za-z0-9_]+)$" "-DREQUIRED=${_entry_list}"
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckSharedLibrary.cmake)
  set_tests_properties(novaren_jni_exports_only_the_entry_points PROPERTIES LABELS jni)
  if(NOVAREN_BUNDLE_DEPS)
    # The phone's system libraries: the C library with its loader, libm, libdl, its log.
    set(_system_needs "^(ld-linux[-a-z0-9_]*\\.so|libc\\.so|libm\\.so|libdl\\.so|libpthread\\.so|liblog\\.so)")
    add_test(NAME novaren_jni_needs_system_libraries
      COMMAND ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} -DLIBRARY=$<TARGET_FILE:novaren_jni>
              "-DSYSTEM=${_system_needs}"
              -P ${CMAKE_SOURCE_DIR}/cmake/CheckSharedLibrary.cmake)
    set_tests_properties(novaren_jni_needs_system_libraries PROPERTIES LABELS jni)
  endif()
endif()

if(NOT ANDROID)
  include(UseJava)
  file(GLOB _java_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/com/hv/lib/*.java)
  set(CMAKE_JAVA_COMPILE_FLAGS -encoding UTF-8 -Xlint:all -Werror)
  add_jar(novaren_java SOURCES ${_java_srcs} OUTPUT_NAME novaren)
endif()
# The JVM tests load the library into this machine's JVM: not for a phone's CPU.
if(ANDROID OR NOT NOVAREN_JAVA_TESTS OR NOT NOVAREN_TESTS)
  return()
endif()

# The bridge test: the JNI bridge without the renderer entry (which needs the game), plus a
# probe that drives HVNetworkBrg and records its callbacks.
set(_bridge_srcs ${_jni_srcs})
list(FILTER _bridge_srcs EXCLUDE REGEX "/JniRenderer\\.cpp$")
novaren_jni_library(novaren_jni_bridgetest ${_bridge_srcs} ${CMAKE_CURRENT_SOURCE_DIR}/test/native/BridgeProbe.cpp)

file(GLOB _java_test_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test/com/hv/lib/*.java)
add_jar(novaren_java_test SOURCES ${_java_test_srcs} INCLUDE_JARS novaren_java OUTPUT_NAME novaren-test)

get_target_property(_jar novaren_java JAR_FILE)
get_target_property(_test_jar novaren_java_test JAR_FILE)
add_test(NAME jvm_bridge
  COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -cp "${_jar}:${_test_jar}" com.hv.lib.BridgeSelfTest
          $<TARGET_FILE:novaren_jni_bridgetest>)
set_tests_properties(jvm_bridge PROPERTIES TIMEOUT 60 LABELS jvm)

# The game itself inside a JVM (its own test and library).
include(${CMAKE_CURRENT_SOURCE_DIR}/gametest.cmake)
set_tests_properties(jvm_game PROPERTIES LABELS jvm)
