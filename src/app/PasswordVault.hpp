#pragma once
// Keeps the saved login password out of the settings store in the clear.
// The stored form is "nv1:" + base64(nonce || secretbox(password)), under a 32-byte key that
// only this installation holds (its own file in the data folder, owner-only). A stored value
// without the marker was written in the clear by an earlier version and is read as is.

#include <string>

class PasswordVault {
public:
    static constexpr const char* kMarker = "nv1:";

    // Default key file: nv::Paths::dataPath("pass.key").
    PasswordVault();
    explicit PasswordVault(std::string keyPath);

    // The protected form of a password; creates the key on first use. An empty password is
    // stored as empty. Empty as well when no key can be made or kept (the password is then not
    // saved rather than saved in the clear).
    std::string protect(const std::string& password) const;

    // The password behind a stored value: a protected value is decrypted, an older plain value is
    // returned unchanged, and a protected value that cannot be decrypted (other key, damaged)
    // yields an empty password.
    std::string reveal(const std::string& stored) const;

    static bool isProtected(const std::string& stored);

    const std::string& keyPath() const { return m_keyPath; }

private:
    std::string m_keyPath;
};
