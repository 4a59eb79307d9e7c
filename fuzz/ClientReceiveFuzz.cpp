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
// seeds send the same requests in the same order as at 60 frames a second). The seeds are the
// answers of a real session against the reference server (scripts/record-seeds).
//
// One harness serves every input of a process. What no input may change is made once: the data
// folder with the key table, the open settings store, the picture sizes the engine looked up and
// the app's settings. Each input gets a fresh Java side, director and GameApp and builds its screen
// on them; at its end they go, and the settings and the data folder are put back as every input
// finds them. So an input runs the same whatever ran before it (libFuzzer's minimisation and
// replay_client_receive rely on that); with NOVAREN_FUZZ_TRACE set, a run ends with digests of
// the scenes, the log and the settings, to compare runs by.
//
// Building a screen and tearing it down are the same code in every run: after the first run of
// each screen in the process neither counts as coverage (fuzz/CoverageCounters.hpp), so
// libFuzzer weighs what the packets reached and not the same start-up again.

#include "CoverageCounters.hpp"
#include "FuzzKeys.hpp"

#include "battle/BattleFixture.hpp"

#include "app/PasswordVault.hpp"
#include "battle/GameMain.hpp"
#include "game/Startup.hpp"
#include "lobby/MainMenu.hpp"
#include "net/HVNetworkBrg.hpp"
#include "wire/PackHeader.hpp"
#include "platform/Content.hpp"
#include "platform/Http.hpp"
#include "platform/Inspector.hpp"
#include "platform/Log.hpp"
#include "platform/MainQueue.hpp"
#include "platform/Notifications.hpp"
#include "platform/Paths.hpp"
#include "platform/SettingsStore.hpp"
#include "platform/SoundEngine.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

const std::vector<std::string> kAnswerButtons = {
    "image/common/btn_confirm_off.png",
    "image/log_in/btn_confirm_off.png",
    "image/common/btn_ok_off.png",
    "image/game/box_selectcircle.png",
};

// A league battle with its result and rewards takes about 70 s of game time.
constexpr double kGameTimeBudget = 150.0;
constexpr double kPlayFrame = 0.1;

// The data folder (the settings store syncs its file at every write) in memory where the system
// has a memory file system: on a disk the syncs took most of a run.
const bool kDataInMemory = [] {
    if (::access("/dev/shm", W_OK) == 0)
        ::setenv("TMPDIR", "/dev/shm", 1);
    return true;
}();

// Every HTTP request fails at once. The notice board fetches pictures from addresses in the
// packets: a real fetch would reach out to the network and answer at a time of its own choosing.
class Offline final : public nv::HttpTransport {
public:
    void start(nv::HttpRequest /*request*/, nv::HttpDone done) override
    {
        nv::HttpResponse response;
        response.error = "no network in the fuzz target";
        done(std::move(response));
    }
};

// The base screens (byte 0), each counted as covered in the first run that builds it.
enum Screen : int { kTitleLogin, kTitleJoin, kLobby, kBattle, kLobbyAuction, kScreens };

class ClientReceive : public BattleTest {
public:
    // Made on the first input and kept for the process; its data folder goes at exit.
    static ClientReceive& shared()
    {
        static ClientReceive* harness = new ClientReceive();
        return *harness;
    }

    void TestBody() override {}

    void run(const uint8_t* data, std::size_t size)
    {
        const int screen = data[0] % 4;
        const bool auction = screen == kLobby && (data[0] & 0x04) != 0;
        enter(screen, auction);
        const int built = auction ? kLobbyAuction : screen;
        const bool countBuild = !m_built[built];
        if (!countBuild)
            fuzzcoverage::clear();
        m_built[built] = true;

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
            if (screen == kBattle && !battleTouched && GameMain::fromScene(runningScene())) {
                tap(400, 240);   // the start popup
                battleTouched = true;
            }
        }
        play(2.0);
        if (m_trace)
            traceDigests();
        // The tear-down, like the build, is counted in a screen's first run only.
        std::optional<fuzzcoverage::Hold> hold;
        if (!countBuild)
            hold.emplace();
        finishInput();
        // Picture sizes are looked up in the asset folder once per process: a screen's first run
        // adds what it asked for to the sizes kept, any other run leaves them as it found them.
        if (countBuild)
            m_keptSizes = nv::Content::sizeCacheMark();
        else
            nv::Content::forgetSizesSince(m_keptSizes);
    }

private:
    ClientReceive()
    {
        BattleTest::SetUp();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(nv::Paths::dataDir(), ec);
        });
        nv::HttpClient::setTransportFactory([] { return std::make_unique<Offline>(); });
        // The table the recorded session scrambled its login with.
        keyBytes = fuzzkeys::bytes();
        std::ofstream((dataDir() / "keytable.bin").string(), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(keyBytes.data()), static_cast<std::streamsize>(keyBytes.size()));
        m_trace = std::getenv("NOVAREN_FUZZ_TRACE") != nullptr;
        writeBaseSettings();
        m_baseSettings = nv::SettingsStore::instance().snapshot();
        for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
            m_baseFiles.insert(entry.path().filename().string());
        finishInput();
    }

    // The settings every input starts from: every guide seen (as launch() marks them), and the
    // other groups at the game's defaults, read from the empty store and saved back through the
    // game's own lists. A stored default reads as the missing key did, and an input's saves of
    // the same values then write nothing; what an input changes is put back at its end.
    void writeBaseSettings()
    {
        GameApp& app = gameApp();
        markGuidesSeen();
        app.LoadConfigFile();
        app.SaveConfigFile();
        app.loadIdPass();
        app.saveIdPass();
        destroyGameApp();
    }

    // Back to what the next input starts from. The engine's singletons and the Java side are made
    // anew; the settings store stays open (opening it is most of a start-up) and gets its values
    // back, or is made anew when the input added a key.
    void finishInput()
    {
        destroyGameApp();
        novarenShutdownApplication();
        nv::Director::destroyInstance();
        nv::SoundEngine::destroyInstance();
        nv::MainQueue::destroyInstance();
        nv::Notifications::destroyInstance();
        nv::HttpClient::destroyInstance();
        restoreSettings();
        removeNewFiles();
        clearLog();
        side = std::make_shared<ScriptedJavaSide>();
        setJavaSide(side);
        director().setFrameSize({800, 480});
        director().setDesignResolutionSize(800, 480, nv::ResolutionPolicy::ExactFit);
        m_played = 0;
        m_traced = 0;
    }

    void restoreSettings()
    {
        auto& store = nv::SettingsStore::instance();
        const auto now = store.snapshot();
        if (now == m_baseSettings)
            return;
        const bool sameKeys = now.size() == m_baseSettings.size() &&
                              std::equal(now.begin(), now.end(), m_baseSettings.begin(),
                                         [](const auto& a, const auto& b) { return a.first == b.first; });
        if (!sameKeys) {
            nv::SettingsStore::destroyInstance();
            std::error_code ec;
            std::filesystem::remove(dataDir() / "settings.db", ec);
        }
        auto& fresh = nv::SettingsStore::instance();
        for (const auto& [key, value] : m_baseSettings) {
            if (const auto* n = std::get_if<long long>(&value))
                fresh.setIntegerForKey(key, static_cast<int>(*n));
            else
                fresh.setStringForKey(key, std::get<std::string>(value));
        }
        fresh.flush();
    }

    // Files an input left in the data folder (the password key of a saved login, say).
    void removeNewFiles()
    {
        std::vector<std::string> left;
        if (DIR* dir = ::opendir(dataDir().c_str())) {
            while (const dirent* entry = ::readdir(dir)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != ".." && !m_baseFiles.contains(name))
                    left.emplace_back(name);
            }
            ::closedir(dir);
        }
        std::error_code ec;
        for (const std::string& name : left)
            std::filesystem::remove_all(dataDir() / name, ec);
    }

    void enter(int screen, bool auction)
    {
        if (screen == kTitleLogin || screen == kTitleJoin) {
            MainMenu& lobby = launch();
            wait(3.6);
            if (auto* skip = findMenuItem("image/story/skip_off.png"))
                tapNode(skip);
            wait(0.4);
            if (screen == kTitleLogin) {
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
            if (screen == kBattle)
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
        std::size_t which = 0;
        if (nv::Node* node = findFirstImage(kAnswerButtons, &which)) {
            if (m_trace)
                std::fprintf(stderr, "t=%.2f tap %s\n", now(), kAnswerButtons[which].c_str());
            tapNode(node);
            frame();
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

    // What the run left, as digests: every scene with its hidden nodes, the log (the data
    // folder's name, which holds the process id, written as "<data>") and the settings.
    void traceDigests()
    {
        nv::InspectOptions everything;
        everything.includeCoveredScenes = true;
        everything.includeHidden = true;
        std::string log;
        const std::string folder = dataDir().string();
        for (std::string line : logLines()) {
            for (std::size_t at; (at = line.find(folder)) != std::string::npos;)
                line.replace(at, folder.size(), "<data>");
            log += line + '\n';
        }
        // A saved password differs at every save (a fresh nonce); what it reveals does not.
        std::string stored;
        for (const auto& [key, value] : nv::SettingsStore::instance().snapshot())
            stored += key + '=' +
                      (std::holds_alternative<long long>(value) ? std::to_string(std::get<long long>(value))
                                                                 : PasswordVault().reveal(std::get<std::string>(value))) +
                      '\n';
        const auto digest = [](const std::string& text) {
            return static_cast<unsigned long long>(std::hash<std::string>{}(text));
        };
        std::fprintf(stderr, "t=%.2f end: screen %016llx, log %016llx (%zu lines), settings %016llx\n", now(),
                     digest(dump(everything)), digest(log), logLines().size(), digest(stored));
    }

    double m_played = 0;
    bool m_trace = false;
    std::size_t m_traced = 0;
    std::array<bool, kScreens> m_built{};
    std::map<std::string, nv::SettingsStore::Entry> m_baseSettings;
    std::set<std::string, std::less<>> m_baseFiles;
    std::uint64_t m_keptSizes = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    ClientReceive::shared().run(data, size);
    return 0;
}
