# ctest helper: fails when a library defines or needs any asio symbol.
#   cmake -DNM=<nm> -DLIBRARY=<file> -P CheckNoAsio.cmake
execute_process(COMMAND ${NM} -C ${LIBRARY} OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc ERROR_QUIET)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "nm could not read ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]*asio::[^\n]*" _asio "${_symbols}")
list(LENGTH _asio _count)
if(_count GREATER 0)
  list(GET _asio 0 _first)
  message(FATAL_ERROR "${LIBRARY} carries ${_count} asio symbols, for example: ${_first}")
endif()
message(STATUS "${LIBRARY}: no asio symbols")
