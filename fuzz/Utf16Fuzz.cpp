// The UTF-16 text fields: the wire's two conversions, the cut of a text to its field, and the
// bridge's field reader and writer over the scripted Java side (the conversions the client uses
// when the Java side is the wire's own code).
//
// Input: byte 0 picks a field size (2 to 512 bytes); the rest is both a UTF-16LE field as a
// server would send it and a UTF-8 text as a player would type it.

#include "FuzzBridge.hpp"
#include "FuzzCheck.hpp"

#include "app/AppConfig.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/TextField.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"
#include "wire/Utf16.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace {

bool validUtf8(const std::string& s)
{
    // Whatever the decoder gives must survive a round trip unchanged: it is valid UTF-8 without
    // a zero character.
    std::vector<unsigned char> u = wire::utf8ToUtf16le(s);
    return wire::utf16leToUtf8(u.data(), u.size()) == s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t field = 2 + 2 * static_cast<std::size_t>(data[0] % 255);
    const unsigned char* bytes = data + 1;
    const std::size_t n = size - 1;

    // Received field -> text.
    std::string text = wire::utf16leToUtf8(bytes, n);
    FUZZ_CHECK(validUtf8(text));

    // Typed text -> UTF-16 -> text: the same text up to its first zero character, with every
    // invalid sequence as U+FFFD.
    std::string typed(reinterpret_cast<const char*>(bytes), n);
    std::vector<unsigned char> units = wire::utf8ToUtf16le(typed);
    FUZZ_CHECK(units.size() % 2 == 0);
    std::string back = wire::utf16leToUtf8(units.data(), units.size());
    FUZZ_CHECK(validUtf8(back));
    if (typed.find('\0') == std::string::npos && validUtf8(typed))
        FUZZ_CHECK(back == typed);

    // Cut to a field: whole units, never half a surrogate pair, never past the field.
    std::size_t cut = wire::utf16CutLength(units.data(), units.size(), field);
    FUZZ_CHECK(cut <= field && cut <= units.size() && cut % 2 == 0);
    if (cut >= 2) {
        unsigned last = static_cast<unsigned>(units[cut - 2] | (units[cut - 1] << 8));
        FUZZ_CHECK(!(last >= 0xD800 && last <= 0xDBFF));
    }
    wire::BodyWriter body(field + 8);
    std::size_t written = body.textUtf8(4, field, typed);
    FUZZ_CHECK(written == cut);
    for (std::size_t i = 0; i < 4; ++i)
        FUZZ_CHECK(body.bytes()[i] == 0 && body.bytes()[field + 4 + i] == 0);

    // The bridge's field reader over the received bytes, and its writer into a raw field.
    HVNetworkBrg& b = fuzzbridge::bridge();
    wire::PacketReader reader(bytes, n);
    std::string read = readTextField(b, reader, 0, field, TextTrim::Trailing);
    FUZZ_CHECK(validUtf8(read));
    std::vector<unsigned char> raw(field + 2, 0xEE);
    std::size_t put = writeTextField(b, raw.data(), field, typed);
    FUZZ_CHECK(put <= field);
    FUZZ_CHECK(raw[field] == 0xEE && raw[field + 1] == 0xEE);   // nothing past the field
    return 0;
}
