#pragma once
// The desktop's HTTP transport: libcurl's multi interface on a worker thread of its own.
// Built only with NOVAREN_HTTP_CURL.

#include "platform/Http.hpp"

#include <memory>

namespace nv {

std::unique_ptr<HttpTransport> makeCurlTransport();

} // namespace nv
