#pragma once
// Fixed-size UTF-16 text fields of request and response bodies, converted by the Java side
// through the bridge.
//
// Writing follows the client's rule: encode the text into the zero-filled encoding buffer, then
// copy 2 x (UTF-8 byte length) bytes of that buffer into the field, never more than the field.
// For ASCII that is exactly the UTF-16 text; for Korean text it is the UTF-16 text followed by
// zeros. A text longer than its field is cut at the field's size at a whole UTF-16 unit, never
// between the two halves of a surrogate pair. The rest of the field is zero.

#include "wire/BodyLayout.hpp"
#include "wire/BodyWriter.hpp"
#include "wire/PacketReader.hpp"

#include <cstddef>
#include <string>

class HVNetworkBrg;
class XOREncrypt;

// Into a raw field of `fieldBytes` bytes. Returns the number of text bytes written; 0 (field all
// zero) when the conversion failed.
std::size_t writeTextField(HVNetworkBrg& bridge, unsigned char* field, std::size_t fieldBytes, const std::string& text);
// Into a body under construction, at `offset`; cut at the body's end as well.
std::size_t writeTextField(HVNetworkBrg& bridge, wire::BodyWriter& body, std::size_t offset, std::size_t fieldBytes,
                           const std::string& text);

// The same rule with the bytes scrambled (XOREncrypt::DoXOR over 2 x UTF-8 length), as the
// login and join requests carry the id, the password and the device identity.
std::size_t writeScrambledField(XOREncrypt& scrambler, unsigned char* field, std::size_t fieldBytes, const std::string& text);
std::size_t writeScrambledField(XOREncrypt& scrambler, wire::BodyWriter& body, std::size_t offset, std::size_t fieldBytes,
                                const std::string& text);

// The same two rules giving the field's bytes (at most `fieldBytes`), for a body table's text
// field; empty when the conversion failed.
wire::FieldBytes textFieldBytes(HVNetworkBrg& bridge, const std::string& text, std::size_t fieldBytes);
wire::FieldBytes scrambledFieldBytes(XOREncrypt& scrambler, const std::string& text, std::size_t fieldBytes);

enum class TextTrim { None, Trailing };

// Decodes a whole field of a received body; bytes that did not arrive read as zeros.
// TextTrim::Trailing removes trailing blanks (space, tab, vertical tab, line feed) unless the
// text is made only of blanks, which comes back unchanged.
std::string readTextField(HVNetworkBrg& bridge, const wire::PacketReader& reader, std::size_t offset, std::size_t fieldBytes,
                          TextTrim trim = TextTrim::None);

// A text field a body table decoded.
std::string readTextField(HVNetworkBrg& bridge, const wire::FieldBytes& field, TextTrim trim = TextTrim::None);

// The trailing-blank rule on its own.
std::string trimTrailingBlanks(const std::string& text);
