#pragma once
// Standalone asio, for the server and the tools that speak to it.
//
// At -O2 and above g++ reports a null dereference inside asio's scheduler after inlining, where
// the system-header exemption no longer applies; the warning is off for asio's own lines only.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <asio.hpp>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
