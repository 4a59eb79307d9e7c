/*
 * Seals a login password with libsodium's secretbox under a random key kept in a file of its own,
 * and opens it again. Saving goes through loadOrCreateKey, which reads the key file or writes a
 * fresh one before anything is encrypted; revealing just reads it, because a new key could not
 * open an old value. A KeyHolder keeps the key for the length of one call and the object remembers
 * nothing but the path, so the file is read anew each time.
 */
#include "app/PasswordVault.hpp"

#include "platform/Log.hpp"
#include "platform/Paths.hpp"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key from memory whichever way the function holding it returns.
struct KeyHolder {
    Key key{};
    KeyHolder() = default;
    KeyHolder(const KeyHolder&) = delete;
    KeyHolder& operator=(const KeyHolder&) = delete;
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

bool sodiumReady()
{
    static std::once_flag once;
    static bool ready = false;
    // sodium_init gives 0 on the first start, 1 when already started and -1 on failure. The
    // outcome is kept for the whole process, so a failed start is not tried again.
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        nv::log("PasswordVault: the crypto library could not start");
    return ready;
}

enum class KeyRead { Ok, Missing, Unusable };

KeyRead readKey(const std::string& path, Key& out)
{
    // A symbolic link at the path makes open fail with an error other than ENOENT, so it counts as
    // Unusable, not Missing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return errno == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
    struct stat st {};
    KeyRead result = KeyRead::Unusable;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(out.size())) {
        std::size_t got = 0;
        // read may deliver fewer bytes than asked, so the loop goes on from got. An interrupted
        // call is repeated; end of file or an error leaves got short and the result Unusable.
        while (got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got == out.size()) {
            result = KeyRead::Ok;
            // Owner only, whatever an earlier copy or a restore left behind.
            if ((st.st_mode & 077) != 0)
                ::fchmod(fd, S_IRUSR | S_IWUSR);
        }
    }
    ::close(fd);
    // A read that broke off may have left part of a key in out.
    if (result != KeyRead::Ok)
        sodium_memzero(out.data(), out.size());
    return result;
}

bool writeAll(int fd, const unsigned char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Written under a temporary name and renamed, so a crash never leaves half a key behind.
bool writeKeyAtomically(const std::string& path, const Key& key)
{
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    // Kept beside the target so that the rename stays on one file system. A leftover of an
    // interrupted run is removed first, since O_EXCL refuses an existing name.
    const std::string tmp = path + ".tmp";
    ::unlink(tmp.c_str());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        nv::log("PasswordVault: cannot create the key file: %s", std::strerror(errno));
        return false;
    }
    // fsync has to come before the rename: the final name must not point to bytes that have not
    // reached the disk.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    // close stands on the left so that it runs even when ok is already false.
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) {
        nv::log("PasswordVault: cannot store the key file: %s", std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    // The new name lives in the directory, so that is synced as well; the key is already in place,
    // and a failure here is ignored.
    const std::string dir = target.has_parent_path() ? target.parent_path().string() : std::string(".");
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool loadOrCreateKey(const std::string& path, Key& key)
{
    switch (readKey(path, key)) {
    case KeyRead::Ok:
        return true;
    case KeyRead::Missing:
        break;
    case KeyRead::Unusable:
        // Whatever it protected is lost anyway; a fresh key lets the next save work again.
        nv::log("PasswordVault: the key file is unusable; making a new one");
        break;
    }
    // Missing and Unusable both end here. The key is handed out only once it is stored, because a
    // password sealed under a lost key could never be opened.
    randombytes_buf(key.data(), key.size());
    if (!writeKeyAtomically(path, key)) {
        sodium_memzero(key.data(), key.size());
        return false;
    }
    return true;
}

} // namespace

PasswordVault::PasswordVault() : PasswordVault(nv::Paths::dataPath("pass.key")) {}

PasswordVault::PasswordVault(std::string keyPath) : m_keyPath(std::move(keyPath)) {}

bool PasswordVault::isProtected(const std::string& stored)
{
    return stored.rfind(kMarker, 0) == 0;
}

std::string PasswordVault::protect(const std::string& password) const
{
    if (password.empty())
        return {};
    if (!sodiumReady())
        return {};
    KeyHolder holder;
    if (!loadOrCreateKey(m_keyPath, holder.key)) {
        nv::log("PasswordVault: no key; the password is not saved");
        return {};
    }

    // Nonce (24 bytes), then MAC (16), then the encrypted text: a password of 8 bytes takes 48.
    std::vector<unsigned char> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + password.size());
    unsigned char* nonce = sealed.data();
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(password.data()), password.size(), nonce,
                          holder.key.data());

    // This length counts the closing zero: 48 sealed bytes give 65, and the resize below cuts the
    // text to 64.
    const std::size_t b64Len = sodium_base64_encoded_len(sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(b64Len, '\0');
    sodium_bin2base64(out.data(), out.size(), sealed.data(), sealed.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(std::strlen(out.c_str()));
    return kMarker + out;
}

std::string PasswordVault::reveal(const std::string& stored) const
{
    if (!isProtected(stored))
        return stored;   // written in the clear by an earlier version
    if (!sodiumReady())
        return {};

    const std::string b64 = stored.substr(std::strlen(kMarker));
    // One spare byte: the decoder must get a real buffer even for an empty text.
    std::vector<unsigned char> sealed(b64.size() + 1);
    std::size_t sealedLen = 0;
    // Fewer than 40 decoded bytes cannot hold nonce and MAC, and the unsigned subtraction for
    // plainLen would wrap around.
    if (sodium_base642bin(sealed.data(), sealed.size(), b64.data(), b64.size(), nullptr, &sealedLen, nullptr,
                          sodium_base64_VARIANT_ORIGINAL)
            != 0
        || sealedLen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
        nv::log("PasswordVault: the saved password is damaged");
        return {};
    }

    KeyHolder holder;
    if (readKey(m_keyPath, holder.key) != KeyRead::Ok) {
        nv::log("PasswordVault: no usable key for the saved password");
        return {};
    }
    const std::size_t plainLen = sealedLen - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES;
    std::string plain(plainLen, '\0');
    // The MAC is checked before decryption, so another key or a single changed byte fails here
    // instead of giving a wrong password.
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), sealed.data() + crypto_secretbox_NONCEBYTES,
                                   sealedLen - crypto_secretbox_NONCEBYTES, sealed.data(), holder.key.data())
        != 0) {
        nv::log("PasswordVault: the saved password cannot be decrypted");
        return {};
    }
    return plain;
}
