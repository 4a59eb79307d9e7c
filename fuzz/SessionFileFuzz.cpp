// The session file reader: whatever the bytes, it answers a session or an error with an offset
// inside the file, never reads past it; a session it accepts has a header that encodes back to
// what it read, and every record can be described (each kind's decoder runs on its payload).
//
// Input: a session file as a player would send it.

#include "FuzzCheck.hpp"

#include "record/SessionFormat.hpp"
#include "record/SessionRecords.hpp"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const rec::ReadResult result = rec::readSession({data, size});
    if (!result) {
        FUZZ_CHECK(!result.error.message.empty());
        FUZZ_CHECK(result.error.offset <= size);
        return 0;
    }
    const rec::SessionFile& file = *result.file;
    const auto header = rec::encodeHeader(file.header);
    FUZZ_CHECK(header.size() <= size);
    // The header read back from its own encoding is the same header.
    std::vector<std::uint8_t> alone = header;
    const auto end = rec::endBlock(0, 0, file.header.firstFrame);
    alone.insert(alone.end(), end.begin(), end.end());
    const rec::ReadResult again = rec::readSession(alone);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again.file->header.settings == file.header.settings);
    FUZZ_CHECK(again.file->header.facts == file.header.facts);
    FUZZ_CHECK(again.file->header.buildId == file.header.buildId);
    for (const rec::Record& r : file.records)
        FUZZ_CHECK(!rec::describe(r.kind, r.frame, r.payload).empty());
    return 0;
}
