#pragma once
// Scrambling of the login texts (account id, password, device identity): the UTF-16 form of the
// text XOR the 320-byte table that the server shares. The table is a setting loaded at start,
// never compiled in and never logged.

#include "wire/KeyTable.hpp"

#include <optional>
#include <string>
#include <vector>

class HVNetworkBrg;

class XOREncrypt {
public:
    // Without a table DoXOR refuses to work (an unscrambled login must not go out).
    explicit XOREncrypt(HVNetworkBrg& bridge);
    XOREncrypt(HVNetworkBrg& bridge, const wire::KeyTable& table);

    // Takes the table a settings load produced (AppConfig::loadKeyTable). A failed load (a
    // missing or wrongly sized file) is logged by its error, which names the file, and leaves the
    // scrambler without a table. Returns the error, empty on success.
    std::string useTable(const wire::KeyTableLoad& load);
    void setKeyTable(const wire::KeyTable& table) { uiKeyTable = table; }
    bool hasKeyTable() const noexcept { return uiKeyTable.has_value(); }

    // Encodes `text` to UTF-16 through the bridge, takes the first `length` bytes of the
    // encoding (zeros past the text) and XORs byte i with table byte i mod 320. Callers pass
    // 2 x the UTF-8 byte length. Empty when the encoding failed or no table is loaded.
    std::vector<unsigned char> DoXOR(const std::string& text, std::size_t length);

    std::optional<wire::KeyTable> uiKeyTable;

private:
    HVNetworkBrg* m_pBridge;   // owned by GameApp, which destroys this scrambler first
};
