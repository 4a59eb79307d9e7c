// The client's receive path: packets fed through HVNetworkBrg::NativeCReadCB (the entry point
// every Java side calls) into a GameApp on the headless harness, with the scripted Java side
// standing in for the phone.
//
// Input:
//   byte 0        the screen: 0 the title with a login sent, 1 the title with a join sent,
//                 2 the lobby's main screen of a captain with a crew and ships, 3 a league
//                 battle asked for from that screen (the harness touches the start popup once
//                 the battle scene runs); on screen 2, bit 2 also opens the auction house
//   then packets  [step][16-byte header][body]: `step` bit 7 taps the topmost confirm, ok or
//                 box button (the player answering a popup), then bits 0-6 are half seconds of
//                 game time to play before the packet arrives; the body is as long as the
//                 header says, or what is left of the input
// After the last packet the game plays two more seconds. All waiting together is capped at
// kGameTimeBudget, so no input runs long. The game runs in frames of a tenth of a second (the
// seeds send the same requests in the same order as at 60 frames a second). The seeds are the answers of a real session against
// the reference server (scripts/record-seeds).

#include "FuzzKeys.hpp"

#include "battle/BattleFixture.hpp"

#include "battle/GameMain.hpp"
#include "lobby/MainMenu.hpp"
#include "net/HVNetworkBrg.hpp"
#include "wire/PackHeader.hpp"
#include "platform/Log.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

const char* const kAnswerButtons[] = {
    "image/common/btn_confirm_off.png",
    "image/log_in/btn_confirm_off.png",
    "image/common/btn_ok_off.png",
    "image/game/box_selectcircle.png",
};

// A league battle with its result and rewards takes about 70 s of game time.
constexpr double kGameTimeBudget = 150.0;
constexpr double kPlayFrame = 0.1;

// Each run's data folder (the settings store syncs its file at every write) in memory where the
// system has a memory file system: on a disk the syncs took most of a run.
const bool kDataInMemory = [] {
    if (::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 1);
    return true;
}();

class ClientReceive : public BattleTest {
public:
    void TestBody() override {}

    void run(const uint8_t* data, std::size_t size)
    {
        BattleTest::SetUp();
        // The table the recorded session scrambled its login with.
        keyBytes = fuzzkeys::bytes();
        std::ofstream((dataDir() / "keytable.bin").string(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(keyBytes.data()), static_cast<std::streamsize>(keyBytes.size()));
        m_trace = std::getenv("NOVAREN_FUZZ_TRACE") != nullptr;

        const int screen = data[0] % 4;
        enter(screen, screen == 2 && (data[0] & 0x04) != 0);
        std::size_t at = 1;
        bool battleTouched = false;
        while (size - at >= 1 + wire::kHeaderSize) {
            const uint8_t step = data[at++];
            if (step & 0x80)
                answerPopup();
            play((step & 0x7F) * 0.5);
            const unsigned char* header = data + at;
            at += wire::kHeaderSize;
            const _PACK_HEADER h = _PACK_HEADER::decode(header, wire::kHeaderSize);
            std::size_t length = h.nLength > 0 ? static_cast<std::size_t>(h.nLength) : 0;
            if (length > size - at)
                length = size - at;
            if (m_trace)
                std::fprintf(stderr, "t=%.2f deliver %d (%zu bytes) to %s\n", now(), h.nCommand, length, sceneName());
            HVNetworkBrg::NativeCReadCB(h.nCommand, header, wire::kHeaderSize, length ? data + at : nullptr, length);
            at += length;
            frame();
            if (screen == 3 && !battleTouched && GameMain::fromScene(runningScene())) {
                tap(400, 240);   // the start popup
                battleTouched = true;
            }
        }
        play(2.0);
        BattleTest::TearDown();
    }

private:
    void enter(int screen, bool auction)
    {
        if (screen <= 1) {
            MainMenu& lobby = launch();
            wait(3.6);
            if (auto* skip = findMenuItem("image/story/skip_off.png"))
                tapNode(skip);
            wait(0.4);
            if (screen == 0) {
                typeInto(lobby.idBox.get(), "e1234567");
                typeInto(lobby.passwordBox.get(), "zq123456");
                tapIfShown("image/log_in/btn_login_off.png");
            } else {
                tapIfShown("image/log_in/btn_join_off.png");
                wait(0.6);
                tapIfShown("image/log_in/notice_join_text_2.png");
                tapIfShown("image/common/btn_confirm_off.png");
                wait(0.4);
                typeInto(lobby.idBox.get(), "e1234567");
                typeInto(lobby.passwordBox.get(), "zq123456");
                typeInto(lobby.nameBox.get(), "zq123456");
                tapIfShown("image/log_in/btn_complete_off.png");
            }
        } else {
            MainMenu& lobby = account();
            lobby.startMain();
            frame();
            if (screen == 3)
                tapIfShown("image/league/btn_start_off.png");
            if (auction)
                tapIfShown("image/ranking_battle_main/btn_auction_off.png");
        }
        traceSent();
    }

    void play(double seconds)
    {
        seconds = std::min(seconds, kGameTimeBudget - m_played);
        if (seconds > 0) {
            wait(seconds);
            m_played += seconds;
        }
        traceSent();
    }

    // Frames of a tenth of a second: the same timers, actions and answers as at 60 a second, in
    // a sixth of the frames (the frames were most of a run's time).
    void wait(double seconds)
    {
        const int whole = static_cast<int>(seconds / kPlayFrame);
        frames(whole, static_cast<float>(kPlayFrame));
        if (const double rest = seconds - whole * kPlayFrame; rest > 1e-6)
            frame(static_cast<float>(rest));
    }

    void answerPopup()
    {
        for (const char* path : kAnswerButtons)
            if (nv::Node* node = findImage(path)) {
                if (m_trace)
                    std::fprintf(stderr, "t=%.2f tap %s\n", now(), path);
                tapNode(node);
                frame();
                return;
            }
    }

    void tapIfShown(const char* path)
    {
        if (nv::Node* node = findImage(path))
            tapNode(node);
        else if (m_trace)
            std::fprintf(stderr, "t=%.2f not shown: %s\n", now(), path);
    }

    const char* sceneName()
    {
        if (GameMain::fromScene(runningScene()))
            return "the battle";
        if (MainMenu::fromScene(runningScene()))
            return "the lobby";
        return "another scene";
    }

    // With NOVAREN_FUZZ_TRACE set, the requests the game sent, to check that a seed walks the
    // chain it was recorded from.
    void traceSent()
    {
        if (!m_trace)
            return;
        for (; m_traced < side->sent.size(); ++m_traced)
            std::fprintf(stderr, "t=%.2f sent %d\n", now(), side->sent[m_traced].header.nCommand);
    }

    double m_played = 0;
    bool m_trace = false;
    std::size_t m_traced = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    ClientReceive harness;
    harness.run(data, size);
    return 0;
}
