/*
 * Holds an optional key table and XORs encoded text with it. DoXOR has the bridge encode the text,
 * copies the result into a vector of its own and scrambles only that copy. The shared buffer
 * therefore keeps the plain encoding, on which writeScrambledField measures its cut.
 */
#include "net/XOREncrypt.hpp"

#include "net/HVNetworkBrg.hpp"
#include "wire/Xor.hpp"
#include "platform/Log.hpp"

#include <algorithm>

XOREncrypt::XOREncrypt(HVNetworkBrg& bridge) : m_pBridge(&bridge) {}

XOREncrypt::XOREncrypt(HVNetworkBrg& bridge, const wire::KeyTable& table) : uiKeyTable(table), m_pBridge(&bridge) {}

std::string XOREncrypt::useTable(const wire::KeyTableLoad& load)
{
    if (!load) {
        nv::log("XOREncrypt: %s; logins cannot be sent until a table is configured", load.error.c_str());
        // Drops a table set earlier as well, so hasKeyTable() turns false after a failed load.
        uiKeyTable.reset();
        return load.error;
    }
    uiKeyTable = *load.table;
    return {};
}

std::vector<unsigned char> XOREncrypt::DoXOR(const std::string& text, std::size_t length)
{
    if (!uiKeyTable) {
        nv::log("XOREncrypt: no key table loaded; nothing scrambled");
        return {};
    }
    const unsigned char* encoded = m_pBridge->UTF16Encoding(text);
    if (!encoded)
        return {};
    std::vector<unsigned char> out(length, 0);
    // Past the scratch buffer there is nothing to copy; those bytes stay zero before the XOR.
    std::copy_n(encoded, std::min(length, HVNetworkBrg::m_TempEncodeStr.size()), out.begin());
    wire::xorWithTable(out.data(), out.size(), *uiKeyTable);
    return out;
}
