// The password helper's reading of a request payload (what the server sends it over the socket
// pair). Every payload either parses to one request whose texts lie inside it, or is refused;
// a parsed request written again gives the same bytes.
//
// Input: one payload, without the 4-byte frame length (the seeds: a hash and a verify request).

#include "FuzzCheck.hpp"

#include "HashHelper.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::span<const unsigned char> payload(data, size);
    auto req = srv::hashwire::parseRequest(payload);
    if (!req)
        return 0;
    FUZZ_CHECK(req->op == 'H' || req->op == 'V');
    FUZZ_CHECK(req->first.size() + req->second.size() < size);
    std::vector<unsigned char> again = req->op == 'H'
                                           ? srv::hashwire::hashRequest(req->first, req->opsLimit, req->memLimitKiB)
                                           : srv::hashwire::verifyRequest(req->first, req->second);
    FUZZ_CHECK(again.size() == size && std::equal(again.begin(), again.end(), payload.begin()));
    return 0;
}
