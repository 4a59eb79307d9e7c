// The game's side of the flight recorder: no password reaches a session file, however it enters
// the game (typed, saved, sent), and an error escaping the game loop leaves a file behind.

#include "app/PasswordVault.hpp"
#include "app/SessionRecording.hpp"
#include "game/Startup.hpp"
#include "wire/Commands.hpp"
#include "wire/PackHeader.hpp"
#include "platform/Director.hpp"
#include "platform/EditBox.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Paths.hpp"
#include "platform/SettingsStore.hpp"

#include "../platform/ScratchDir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using Bytes = std::vector<unsigned char>;

// Builds an encoded header in which only the command and the body length vary; the id and version
// are fixed, so any difference between two recordings comes from the body or these two values.
Bytes headerFor(int command, int length)
{
    _PACK_HEADER h;
    h.nId = 7;
    h.nLength = length;
    h.nCommand = static_cast<int16_t>(command);
    h.cVersion = 11;
    // The buffer has its full size before encoding, because encode() writes through a bare pointer
    // and cannot grow it.
    Bytes out(wire::kHeaderSize);
    h.encode(out.data());
    return out;
}

// Searches the raw bytes, so text is found wherever it lies in the file. An empty needle would be
// found in any non-empty data, so pass real text.
bool contains(const std::vector<std::uint8_t>& hay, const std::string& needle)
{
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

TEST(SessionRecording, ASentLoginOrJoinKeepsEverythingButThePassword)
{
    struct Case {
        int command;
        std::size_t size, password, id;
    };
    // Login: id at 0, password at 20 (20 bytes each), then the device texts; join: id, password.
    for (const Case c : {Case{CMD_LOGIN, 180, 20, 0}, Case{CMD_JOIN, 40, 20, 0}}) {
        Bytes body(c.size, 0);
        // Bytes run from 1 up to at most 180, so none is zero or repeated and a changed or skipped
        // byte cannot look like its neighbour.
        for (std::size_t i = 0; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>(i + 1);
        const Bytes header = headerFor(c.command, static_cast<int>(body.size()));
        const auto base = recordedSend(header.data(), 16, body.data(), static_cast<int>(body.size()));
        ASSERT_TRUE(base.redacted) << c.command;
        // A redacted send drops the whole body, not just the password bytes; the length, the hash
        // and the untouched header are what remain of it.
        EXPECT_TRUE(base.body.empty());
        EXPECT_EQ(base.bodyLength, c.size);
        EXPECT_EQ(base.header, header);

        Bytes otherPassword = body;
        // Changes the first and last password bytes, offsets 20 and 39, so a masked range that is
        // one byte short at either end changes the hash and fails here.
        otherPassword[c.password] ^= 0x55;
        otherPassword[c.password + 19] ^= 0x55;
        EXPECT_EQ(recordedSend(header.data(), 16, otherPassword.data(), static_cast<int>(body.size())).bodyHash,
                  base.bodyHash)
            << "the hash must not depend on the password (" << c.command << ")";
        Bytes otherId = body;
        otherId[c.id] ^= 0x55;
        EXPECT_NE(recordedSend(header.data(), 16, otherId.data(), static_cast<int>(body.size())).bodyHash,
                  base.bodyHash)
            << "every other byte still counts (" << c.command << ")";
        // Only the login has bytes after the password: 180 > 40, so byte 40 is changed. For the
        // join 40 > 40 is false, and byte 40 would lie outside the body.
        if (c.size > c.password + 20) {
            Bytes otherTail = body;
            otherTail[c.password + 20] ^= 1;
            EXPECT_NE(recordedSend(header.data(), 16, otherTail.data(), static_cast<int>(body.size())).bodyHash,
                      base.bodyHash);
        }
    }
    // Any other request is kept whole.
    Bytes body = {1, 2, 3, 4};
    const Bytes header = headerFor(CMD_DRAW, 4);
    const auto draw = recordedSend(header.data(), 16, body.data(), 4);
    EXPECT_FALSE(draw.redacted);
    EXPECT_EQ(draw.body, (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old sink is kept so that TearDown can put it back; the data directory moves to the
        // scratch folder before a test first touches the settings store.
        m_sink = nv::setLogSink([](const std::string&) {});
        nv::Paths::setDataDir(dir.path());
    }
    void TearDown() override
    {
        // The recorder is null when a test stops before starting it. Stopping comes before reset()
        // because it needs the live object, and the singletons go afterwards so the next test
        // builds new ones.
        if (recorder)
            stopSessionRecording(*recorder);
        recorder.reset();
        nv::SettingsStore::destroyInstance();
        nv::Director::destroyInstance();
        nv::MainQueue::destroyInstance();
        nv::setLogSink(m_sink);
    }
    fixture::ScratchDir dir;
    std::unique_ptr<rec::Recorder> recorder;
    nv::LogSink m_sink;
};

TEST_F(RecordingFixture, TheSavedPasswordAndTypedOneStayOutOfTheFile)
{
    const std::string password = "k9secret77";
    auto& store = nv::SettingsStore::instance();
    // The settings are filled before the recorder starts, so the saved password is already there
    // when the session header is checked for it.
    store.setStringForKey("pass", PasswordVault().protect(password));
    store.setStringForKey("id", "u1234567");
    store.setIntegerForKey("saveId", 1);
    ASSERT_TRUE(store.flush());

    recorder = startSessionRecording({});
    auto box = nv::EditBox::create({200, 40}, "image/log_in/box.png");
    // The flag is set before any text goes in, so the whole password is typed into a masked box.
    box->setInputFlag(nv::EditBoxInputFlag::Password);
    box->insertText(password);
    auto idBox = nv::EditBox::create({200, 40}, "image/log_in/box.png");
    idBox->insertText("u1234567");

    const auto bytes = recorder->fileBytes("asked");
    EXPECT_FALSE(contains(bytes, password));
    // Finding no password would also be true of an empty or broken file, so the bytes must also
    // parse and hold the masked setting: ten stars for the ten characters.
    const rec::ReadResult read = rec::readSession(bytes);
    ASSERT_TRUE(read) << read.error.message;
    const auto& settings = read.file->header.settings;
    auto pass = std::find_if(settings.begin(), settings.end(), [](const rec::Setting& s) { return s.key == "pass"; });
    ASSERT_NE(pass, settings.end());
    EXPECT_EQ(std::get<std::string>(pass->value), std::string(password.size(), '*'));
    // The masked box's typing is its length; the other box's is its text.
    std::vector<rec::TextRec> typed;
    for (const rec::Record& r : read.file->records)
        if (auto t = rec::decodeText(r.payload); t && r.kind == static_cast<std::uint8_t>(rec::Kind::Text))
            typed.push_back(*t);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_TRUE(typed[0].masked);
    EXPECT_EQ(typed[0].length, password.size());
    EXPECT_FALSE(typed[1].masked);
    EXPECT_EQ(typed[1].text, "u1234567");
}

TEST_F(RecordingFixture, AnErrorEscapingTheGameLoopWritesTheFile)
{
    SessionRecordingOptions options;
    options.crashPath = dir.file("error.nvs");
    recorder = startSessionRecording(options);
    // This plain step is frame 1, which makes the throwing step below frame 2, the number the note
    // must give.
    novarenStepFrame(1.0 / 60.0);
    nv::MainQueue::instance().post([] { throw std::runtime_error("boom"); });
    // The posted task runs inside the step, and its exception must still reach the caller after
    // being recorded.
    EXPECT_THROW(novarenStepFrame(1.0 / 60.0), std::runtime_error);

    // The recorder has not been stopped or asked for its bytes yet, so a readable file here was
    // written by the error itself.
    const rec::ReadResult read = rec::readSessionFile(options.crashPath);
    ASSERT_TRUE(read) << read.error.message;
    std::vector<std::string> notes;
    for (const rec::Record& r : read.file->records)
        if (r.kind == static_cast<std::uint8_t>(rec::Kind::Note))
            notes.push_back(rec::decodeNote(r.payload)->text);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), "an error escaped the game loop during frame 2: boom");
}

} // namespace
