# NOVAREN_BUNDLE_DEPS: the phone's JNI library carries its outside dependencies inside it, since
# an Android device offers none of them as a system library. Every dependency whose package ships
# a static archive is linked from that archive; toml++ is compiled from its headers. libcurl stays
# a shared library: its package's archive needs archives that Debian does not ship (GSSAPI), so a
# phone build links a curl built for its NDK (docs/android.md).
if(NOT NOVAREN_BUNDLE_DEPS)
  return()
endif()

# Replaces what an imported target links with the static archive of the same library.
function(novaren_bundle_static target library)
  find_library(_archive_${library} NAMES lib${library}.a NO_CACHE HINTS ${ARGN})
  if(NOT _archive_${library})
    message(FATAL_ERROR "NOVAREN_BUNDLE_DEPS: no static lib${library}.a for ${target}")
  endif()
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    # pkg-config's imported targets list the shared library among what they link.
    get_target_property(_libs ${target} INTERFACE_LINK_LIBRARIES)
    list(FILTER _libs EXCLUDE REGEX "/lib${library}\\.so$")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${_archive_${library}};${_libs}")
  else()
    set_target_properties(${target} PROPERTIES IMPORTED_LOCATION "${_archive_${library}}")
    foreach(_config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL NOCONFIG)
      get_target_property(_loc ${target} IMPORTED_LOCATION_${_config})
      if(_loc)
        set_target_properties(${target} PROPERTIES IMPORTED_LOCATION_${_config} "${_archive_${library}}")
      endif()
    endforeach()
  endif()
  message(STATUS "NOVAREN_BUNDLE_DEPS: ${target} from ${_archive_${library}}")
endfunction()

novaren_bundle_static(SQLite::SQLite3 sqlite3)
# SQLite's archive calls into libm; libdl and libpthread are part of the C library.
set_property(TARGET SQLite::SQLite3 APPEND PROPERTY INTERFACE_LINK_LIBRARIES m ${CMAKE_DL_LIBS} Threads::Threads)
novaren_bundle_static(PkgConfig::SODIUM sodium ${SODIUM_LIBRARY_DIRS})
novaren_bundle_static(PkgConfig::ZSTD zstd ${ZSTD_LIBRARY_DIRS})
novaren_bundle_static(PkgConfig::STB stb ${STB_LIBRARY_DIRS})
set_property(TARGET PkgConfig::STB APPEND PROPERTY INTERFACE_LINK_LIBRARIES m)
