# Every target of ours links this; third-party headers come in as SYSTEM so their warnings stay theirs.
add_library(novaren_warnings INTERFACE)
target_compile_options(novaren_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Werror
  -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-align
  -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
  $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
