/*
 * Checks how a password is turned into storable text and back, and what comes out when the key is
 * missing, foreign, damaged or cannot be written. Each test gets its own temporary directory, so
 * no key exists at the start, and log lines are collected in memory to be searched. The first
 * protect() makes the key file, and reveal() depends on that file's present content, even in a
 * vault that has used it before. Failures show as empty texts, not as exceptions.
 */
#include "app/PasswordVault.hpp"

#include "platform/Log.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PasswordVaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // directory name is valid only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "novaren-vault-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        m_previousSink = nv::setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override
    {
        // The installed sink captures this fixture, so the previous one must be back before the
        // object is destroyed.
        nv::setLogSink(m_previousSink);
        std::filesystem::remove_all(dir);
    }
    std::string keyPath() const { return dir + "/pass.key"; }
    std::string readFile(const std::string& path) const
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string dir;
    std::vector<std::string> logLines;

private:
    nv::LogSink m_previousSink;
};

TEST_F(PasswordVaultTest, ProtectedFormHidesThePasswordAndRevealsItAgain)
{
    PasswordVault vault(keyPath());
    // A very short password, a plain one, one with multi-byte UTF-8 characters and one of 200
    // characters, so neither length nor encoding may matter.
    for (const std::string& password : std::vector<std::string>{"a!", "hunter22", "비밀번호", std::string(200, 'x')}) {
        const std::string stored = vault.protect(password);
        EXPECT_TRUE(PasswordVault::isProtected(stored)) << stored;
        EXPECT_EQ(stored.find(password), std::string::npos);   // none can turn up in base64 by chance
        EXPECT_EQ(vault.reveal(stored), password);
        // A fresh nonce each time: the same password never gives the same stored text.
        EXPECT_NE(vault.protect(password), stored);
    }
    // A second vault on the same key file (the next run) reads what the first wrote.
    const std::string stored = vault.protect("pw1234");
    EXPECT_EQ(PasswordVault(keyPath()).reveal(stored), "pw1234");
    // An empty password stays empty instead of becoming a protected text, so "nothing saved" keeps
    // its simple form.
    EXPECT_EQ(vault.protect(""), "");
    EXPECT_EQ(vault.reveal(""), "");
}

TEST_F(PasswordVaultTest, TheKeyFileIsOwnerOnlyAndNeverLogged)
{
    PasswordVault vault(keyPath());
    EXPECT_FALSE(std::filesystem::exists(keyPath()));   // made at first use, not before
    const std::string stored = vault.protect("secret99");
    struct stat st {};
    ASSERT_EQ(::stat(keyPath().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
    EXPECT_FALSE(std::filesystem::exists(keyPath() + ".tmp"));

    // A key file whose permissions were widened is narrowed again when read.
    ::chmod(keyPath().c_str(), 0644);
    // Revealing must work and also repair the mode, which is read again below.
    EXPECT_EQ(vault.reveal(stored), "secret99");
    ASSERT_EQ(::stat(keyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const std::string key = readFile(keyPath());
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find("secret99"), std::string::npos) << line;
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    }
}

TEST_F(PasswordVaultTest, APlainValueFromAnEarlierVersionReadsAsThePassword)
{
    PasswordVault vault(keyPath());
    EXPECT_FALSE(PasswordVault::isProtected("oldpass"));
    EXPECT_EQ(vault.reveal("oldpass"), "oldpass");
}

TEST_F(PasswordVaultTest, AValueThatCannotBeDecryptedYieldsAnEmptyPassword)
{
    PasswordVault vault(keyPath());
    const std::string stored = vault.protect("pw");
    ASSERT_TRUE(PasswordVault::isProtected(stored));

    std::string flipped = stored;
    // Base64 ends in at most two '=' signs, so the third character from the end is always data.
    // Choosing 'B' when it is already 'A' guarantees that the text really changes.
    flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
    const std::vector<std::string> damaged = {
        flipped,                                   // one bit of the ciphertext changed
        stored.substr(0, 12),                      // cut short
        std::string(PasswordVault::kMarker) + "*** not base64 ***",
        std::string(PasswordVault::kMarker),
    };
    for (const auto& value : damaged)
        EXPECT_EQ(vault.reveal(value), "") << value;

    // Another installation's key (here: the key replaced) cannot read it either.
    std::filesystem::remove(keyPath());
    PasswordVault other(dir + "/other.key");
    other.protect("make a key");
    // copy_file refuses to overwrite an existing target, which is why the old key was removed
    // first. The vault object is the same as before, so the empty result also shows that it does
    // not go on using the key it had.
    std::filesystem::copy_file(dir + "/other.key", keyPath());
    EXPECT_EQ(vault.reveal(stored), "");

    // No key at all.
    std::filesystem::remove(keyPath());
    EXPECT_EQ(vault.reveal(stored), "");
}

TEST_F(PasswordVaultTest, ADamagedKeyFileIsReplacedAtTheNextProtect)
{
    {
        std::ofstream out(keyPath(), std::ios::binary);
        out << "short";
    }
    PasswordVault vault(keyPath());
    const std::string stored = vault.protect("pw");
    ASSERT_TRUE(PasswordVault::isProtected(stored));
    // The five bytes written above are no usable key; protect() puts a full 32-byte one in their
    // place instead of failing.
    EXPECT_EQ(std::filesystem::file_size(keyPath()), 32u);
    EXPECT_EQ(vault.reveal(stored), "pw");
}

TEST_F(PasswordVaultTest, WithoutAPlaceForTheKeyThePasswordIsNotSavedRatherThanSavedInTheClear)
{
    {
        // An ordinary file where the key's directory should be: nothing can be created beneath it,
        // whatever rights the user running the test has.
        std::ofstream out(dir + "/blocker");
        out << "x";
    }
    PasswordVault vault(dir + "/blocker/pass.key");
    EXPECT_EQ(vault.protect("pw"), "");
}

} // namespace
