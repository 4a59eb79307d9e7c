/*
 * Moves strings into and out of fixed-size fields by way of one shared scratch buffer. A write
 * zeroes the field, has the bridge encode the text into HVNetworkBrg::m_TempEncodeStr, measures
 * the cut on that buffer and then copies. The scrambled variant copies DoXOR's bytes instead but
 * still measures on the buffer, so no other text may be encoded between those two steps. The
 * overloads for a body or for FieldBytes work out the room and pass on to the raw-field ones.
 */
#include "net/TextField.hpp"

#include "model/GameRules.hpp"
#include "net/HVNetworkBrg.hpp"
#include "net/XOREncrypt.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// How many bytes of the encoding buffer go into a field of `fieldBytes` bytes.
std::size_t fieldCopyLength(const std::string& text, std::size_t fieldBytes)
{
    // Reads the shared buffer, so it must run after this same text was encoded and before the next
    // one is. "AB" wants 4 bytes, all of them text; a Korean syllable of three UTF-8 bytes wants
    // 6, of which 2 are text and 4 are zeros.
    const auto& buffer = HVNetworkBrg::m_TempEncodeStr;
    std::size_t wanted = std::min(2 * text.size(), fieldBytes);
    return wire::utf16CutLength(buffer.data(), buffer.size(), wanted);
}

std::size_t bodyRoom(const wire::BodyWriter& body, std::size_t offset, std::size_t fieldBytes)
{
    // Tested before the subtraction below, which is unsigned and would wrap for an offset past the
    // end. In a 100-byte body a 20-byte field at offset 90 gets 10 bytes.
    if (offset >= body.size())
        return 0;
    return std::min(fieldBytes, body.size() - offset);
}

} // namespace

std::size_t writeTextField(HVNetworkBrg& bridge, unsigned char* field, std::size_t fieldBytes, const std::string& text)
{
    if (!field || fieldBytes == 0)
        return 0;
    std::memset(field, 0, fieldBytes);
    const unsigned char* encoded = bridge.UTF16Encoding(text);
    if (!encoded)
        return 0;
    std::size_t n = fieldCopyLength(text, fieldBytes);
    std::memcpy(field, encoded, n);
    return n;
}

std::size_t writeTextField(HVNetworkBrg& bridge, wire::BodyWriter& body, std::size_t offset, std::size_t fieldBytes,
                           const std::string& text)
{
    std::size_t room = bodyRoom(body, offset, fieldBytes);
    if (room == 0)
        return 0;
    return writeTextField(bridge, body.data() + offset, room, text);
}

std::size_t writeScrambledField(XOREncrypt& scrambler, unsigned char* field, std::size_t fieldBytes, const std::string& text)
{
    if (!field || fieldBytes == 0)
        return 0;
    std::memset(field, 0, fieldBytes);
    std::vector<unsigned char> scrambled = scrambler.DoXOR(text, 2 * text.size());
    // An empty text ends here too: its length is 0, so DoXOR returns no bytes, just as it does on
    // failure.
    if (scrambled.empty())
        return 0;
    // DoXOR left the plain encoding in the buffer: the cut is decided on the plain units.
    std::size_t n = std::min(fieldCopyLength(text, fieldBytes), scrambled.size());
    std::memcpy(field, scrambled.data(), n);
    return n;
}

std::size_t writeScrambledField(XOREncrypt& scrambler, wire::BodyWriter& body, std::size_t offset, std::size_t fieldBytes,
                                const std::string& text)
{
    std::size_t room = bodyRoom(body, offset, fieldBytes);
    if (room == 0)
        return 0;
    return writeScrambledField(scrambler, body.data() + offset, room, text);
}

wire::FieldBytes textFieldBytes(HVNetworkBrg& bridge, const std::string& text, std::size_t fieldBytes)
{
    wire::FieldBytes field(fieldBytes, 0);
    // The writer needs the full room, so the field starts at full size and is then shortened to
    // what was written: "AB" in a 20-byte field leaves 4 bytes.
    field.resize(writeTextField(bridge, field.data(), field.size(), text));
    return field;
}

wire::FieldBytes scrambledFieldBytes(XOREncrypt& scrambler, const std::string& text, std::size_t fieldBytes)
{
    wire::FieldBytes field(fieldBytes, 0);
    field.resize(writeScrambledField(scrambler, field.data(), field.size(), text));
    return field;
}

std::string readTextField(HVNetworkBrg& bridge, const wire::FieldBytes& field, TextTrim trim)
{
    std::string text = bridge.decodeText(field.data(), field.size());
    return trim == TextTrim::Trailing ? trimTrailingBlanks(text) : text;
}

std::string readTextField(HVNetworkBrg& bridge, const wire::PacketReader& reader, std::size_t offset, std::size_t fieldBytes,
                          TextTrim trim)
{
    std::vector<unsigned char> field(fieldBytes, 0);
    reader.bytes(offset, field.data(), fieldBytes);
    std::string text = bridge.decodeText(field.data(), field.size());
    return trim == TextTrim::Trailing ? trimTrailingBlanks(text) : text;
}

std::string trimTrailingBlanks(const std::string& text)
{
    return rules::trimRight(text);
}
