# All dependencies are Debian packages (or, for a phone, built for its NDK); nothing is vendored or
# fetched. Each is looked up only when something that uses it is built.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# The game library itself.
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json REQUIRED)
if(NOVAREN_BUNDLE_DEPS)
  # toml++ compiled from its headers into whoever includes them: nothing of it to ship.
  find_path(TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h REQUIRED)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
  target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE ${TOMLPLUSPLUS_INCLUDE_DIR})
  target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)
else()
  find_package(tomlplusplus REQUIRED)
endif()
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)
pkg_check_modules(ZSTD REQUIRED IMPORTED_TARGET libzstd)
include(${CMAKE_CURRENT_LIST_DIR}/Bundle.cmake)

if(NOVAREN_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(NOVAREN_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(NOVAREN_DESKTOP OR NOVAREN_SERVER)
  find_package(CLI11 REQUIRED)
  # Standalone asio is header-only: the desktop runner's transport and the server.
  find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
  add_library(novaren_asio INTERFACE)
  target_include_directories(novaren_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
  target_compile_definitions(novaren_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
  target_link_libraries(novaren_asio INTERFACE Threads::Threads)
endif()
