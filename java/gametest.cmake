# The game in a real JVM: the whole JNI library (renderer entry included) plus a probe, run by
# a Java test against a loopback peer. Included by build.cmake once the JDK was found.
set(_gametest_dir ${CMAKE_CURRENT_SOURCE_DIR}/gametest)
novaren_jni_library(novaren_jni_gametest ${_jni_srcs} ${_gametest_dir}/native/GameProbe.cpp)

file(GLOB _gametest_java CONFIGURE_DEPENDS ${_gametest_dir}/com/hv/lib/*.java)
add_jar(novaren_java_gametest SOURCES ${_gametest_java} INCLUDE_JARS novaren_java OUTPUT_NAME novaren-gametest)
get_target_property(_gametest_jar novaren_java_gametest JAR_FILE)

add_test(NAME jvm_game
  COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -cp "${_jar}:${_gametest_jar}" com.hv.lib.GameSelfTest
          $<TARGET_FILE:novaren_jni_gametest> ${CMAKE_SOURCE_DIR}/assets)
set_tests_properties(jvm_game PROPERTIES TIMEOUT 90)
add_custom_target(novaren_jvm_gametest_parts ALL DEPENDS novaren_java novaren_java_gametest novaren_jni_gametest)
