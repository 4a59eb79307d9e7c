#pragma once
// The sign-in harness: the lobby taken to its title forms, the bytes a server would send (login
// answer, card, ship and gift records), and the bytes the client must send (scrambled fields).
// Shared by the lobby and the handler tests.

#include "support/GameAppFixture.hpp"

#include "model/BattleShipInfo.hpp"
#include "model/CardInfo.hpp"
#include "wire/Commands.hpp"
#include "wire/HVUtil.hpp"
#include "wire/Utf16.hpp"
#include "ui/GenericP.hpp"
#include "ui/PopupLayer.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace signin {

using Bytes = std::vector<unsigned char>;

inline void putI32(Bytes& b, std::size_t at, int32_t v)
{
    HVUtil::reverseIntToByte4(b.data(), v, static_cast<int>(at));
}

inline void putF32(Bytes& b, std::size_t at, float v)
{
    HVUtil::reverseFloatToByte4(b.data(), v, static_cast<int>(at));
}

inline void putText(Bytes& b, std::size_t at, std::size_t field, const std::string& utf8)
{
    Bytes units = wire::utf8ToUtf16le(utf8);
    std::copy_n(units.begin(), std::min(units.size(), field), b.begin() + static_cast<std::ptrdiff_t>(at));
}

// A body too short (a request that was never sent) fails the test instead of reading past it.
inline int32_t getI32(const Bytes& b, std::size_t at)
{
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "no 4 bytes at " << at << " of a " << b.size() << "-byte body";
        return 0;
    }
    return HVUtil::reverseByte4ToInt(b.data(), static_cast<int>(at));
}

// The account a login answer describes.
struct Account {
    int userKey = 77;
    int captainNo = 5;
    std::string captainName = "한바다";
    int battles = 12, wins = 7, losses = 5;
    int vip = 2, level = 9, exp = 340;
    int gold = 15000, mineral = 320;
    int crewCostMax = 60;
    int fuel = 40, fuelMax = 50, fuelCans = 3;
    int crewMax = 40, shipMax = 5, league = 3;
    std::array<int, 6> weapons{90, 80, 70, 60, 50, 40};
    int pushKeyKnown = 1;
    std::string updateUrl;
};

// The 328-byte body of response 1.
inline Bytes loginBody(const Account& a)
{
    Bytes b(328, 0);
    putText(b, 0, 200, a.updateUrl);
    putI32(b, 200, a.userKey);
    putI32(b, 204, a.captainNo);
    putText(b, 208, 20, a.captainName);
    putI32(b, 228, a.battles);
    putI32(b, 232, a.wins);
    putI32(b, 236, 999);   // not read by the client
    putI32(b, 240, a.losses);
    putI32(b, 244, a.vip);
    putI32(b, 248, a.level);
    putI32(b, 252, a.exp);
    putI32(b, 256, 555);
    putI32(b, 260, 666);
    putI32(b, 264, a.gold);
    putI32(b, 268, a.mineral);
    putI32(b, 272, a.crewCostMax);
    putI32(b, 276, a.fuel);
    putI32(b, 280, a.fuelMax);
    putI32(b, 284, a.fuelCans);
    putI32(b, 288, a.crewMax);
    putI32(b, 292, a.shipMax);
    putI32(b, 296, a.league);
    for (std::size_t i = 0; i < 6; ++i)
        putI32(b, 300 + 4 * i, a.weapons[i]);
    putI32(b, 324, a.pushKeyKnown);
    return b;
}

// A 140-byte card record: number, character, class, gun port, formation, level.
inline void putCard(Bytes& b, std::size_t at, int cardNo, int character = 1, int cls = 1, int cannon = 1,
                    int formation = 0, int level = 1)
{
    putI32(b, at + 0, cardNo);
    putI32(b, at + 4, character);
    putI32(b, at + 8, cls);
    putI32(b, at + 12, cannon);
    putI32(b, at + 16, formation);
    putI32(b, at + 20, 1);
    putI32(b, at + 56, 10);   // level maximum
    putI32(b, at + 60, level);
    putI32(b, at + 68, 30);   // a first stat, so the cost is a real one
}

inline Bytes cards(const std::vector<int>& numbers)
{
    Bytes b(140 * numbers.size(), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        putCard(b, 140 * i, numbers[i], static_cast<int>(i % 50) + 1, 1, static_cast<int>(i % 15) + 1,
                static_cast<int>(i % 15) + 1);
    return b;
}

// A 72-byte ship record: number, type, in use.
inline void putShip(Bytes& b, std::size_t at, int shipNo, int type = 1, int inUse = 1)
{
    putI32(b, at + 0, shipNo);
    putI32(b, at + 4, type);
    putI32(b, at + 28, inUse);
    putI32(b, at + 32, 500);
}

inline Bytes ships(const std::vector<int>& numbers)
{
    Bytes b(72 * numbers.size(), 0);
    for (std::size_t i = 0; i < numbers.size(); ++i)
        putShip(b, 72 * i, numbers[i], 1, i == 0 ? 1 : 0);
    return b;
}

// The 176-byte gift record of response 53.
inline Bytes giftRecord(int itemNo, int amount, int price, const std::string& name, const std::string& text)
{
    Bytes b(176, 0);
    putI32(b, 0, itemNo);
    putI32(b, 4, 4242);   // not used by the client
    putI32(b, 8, amount);
    putI32(b, 12, price);
    putText(b, 16, 40, name);
    putText(b, 56, 120, text);
    return b;
}

} // namespace signin

class SignInTest : public GameAppTest {
protected:
    using Bytes = signin::Bytes;

    // The terms agreed and the join form slid in.
    void toJoinForm()
    {
        tapImage("image/log_in/btn_join_off.png");
        advance(0.6);
        tapImage("image/log_in/notice_join_text_2.png");
        tapImage("image/common/btn_confirm_off.png");
        advance(0.4);
    }

    void fillJoin(MainMenu& lobby, const std::string& id, const std::string& password, const std::string& confirm)
    {
        typeInto(lobby.idBox.get(), id);
        typeInto(lobby.passwordBox.get(), password);
        typeInto(lobby.nameBox.get(), confirm);
    }

    // What the client must send for a text in a scrambled field of `field` bytes: 2 x (UTF-8
    // length) bytes of the UTF-16 encoding (zeros past the text), each XOR the key table, the
    // rest of the field zero.
    Bytes scrambled(const std::string& utf8, std::size_t field = 20)
    {
        Bytes units = wire::utf8ToUtf16le(utf8);
        std::size_t n = std::min(2 * utf8.size(), field);
        Bytes out(field, 0);
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>((i < units.size() ? units[i] : 0) ^ keyBytes[i % keyBytes.size()]);
        return out;
    }

    static Bytes slice(const Bytes& b, std::size_t at, std::size_t n)
    {
        return Bytes(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
    }

    static Bytes utf16Field(const std::string& utf8, std::size_t field)
    {
        Bytes out(field, 0);
        signin::putText(out, 0, field, utf8);
        return out;
    }

    // The last request of a command; fails the test when none went out.
    const ScriptedJavaSide::SentPacket& sent(int command)
    {
        const auto* p = side->lastSent(command);
        if (!p) {
            ADD_FAILURE() << "no request " << wire::commandName(command) << " was sent";
            static const ScriptedJavaSide::SentPacket none;
            return none;
        }
        return *p;
    }

    // The commands sent so far, in order.
    std::vector<int> sentCommands() const
    {
        std::vector<int> out;
        for (const auto& p : side->sent)
            out.push_back(p.header.nCommand);
        return out;
    }

    void respond(int command, int32_t param, const Bytes& body = {}, uint8_t flag = 0,
                 uint8_t version = wire::kProtocolVersion)
    {
        side->deliverResponse(command, param, body, flag, version);
    }

    bool waiting() { return gameApp().isNetworkDialogShown(); }
};
