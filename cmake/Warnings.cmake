# Every target of ours links this; third-party headers come in as SYSTEM so their warnings stay theirs.
add_library(novaren_warnings INTERFACE)
target_compile_options(novaren_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
  # g++ 12 at -O2/-O3 reports null dereferences, overlapping copies and out-of-bounds accesses inside
  # inlined standard library and asio code (string concatenation, vector insertion, the asio scheduler)
  # that are not there.
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>:-Wno-null-dereference -Wno-restrict -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread>)
