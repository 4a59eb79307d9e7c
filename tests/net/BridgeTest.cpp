// HVNetworkBrg on the scripted Java side: the read path into the one receive buffer, sending,
// the failure rules of a missing Java method, and the text conversions' buffers.

#include "NetFixture.hpp"

#include "wire/Commands.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace {

// Encoding goes through _PACK_HEADER itself, so the tests don't spell out the field layout by
// hand. Fields not set here keep the struct's own defaults. The result is 16 bytes long because
// the bridge drops a packet whose header has any other length.
std::vector<unsigned char> headerBytes(int command, int32_t param = 0, uint8_t flag = 0)
{
    _PACK_HEADER h;
    h.nCommand = static_cast<int16_t>(command);
    h.nParam = param;
    h.cFlag = flag;
    h.cVersion = wire::kProtocolVersion;
    std::vector<unsigned char> b(16);
    h.encode(b.data());
    return b;
}

// The values run from 1 to 251 and then start over: index 250 holds 251, index 251 holds 1. No
// byte is zero, so body bytes can't be mistaken for cleared buffer, and the odd period makes a
// copy shifted by a round amount show up.
std::vector<unsigned char> counting(std::size_t n)
{
    std::vector<unsigned char> b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(i % 251 + 1);
    return b;
}

} // namespace

TEST_F(BridgeTest, PacketReachesTheReadCallbackWithWhatArrived)
{
    auto body = counting(328);
    // The command is passed twice, once as the transport's own argument and once inside the
    // header. They agree here; the next test makes them differ.
    side->deliverRaw(CMD_LOGIN, headerBytes(CMD_LOGIN, 7, 2), body);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].command, CMD_LOGIN);
    EXPECT_EQ(reads[0].header.nParam, 7);
    EXPECT_EQ(reads[0].header.cFlag, 2);
    // headerBytes writes wire::kProtocolVersion, so the literal 11 pins the number itself.
    // Changing the constant fails here.
    EXPECT_EQ(reads[0].header.cVersion, 11);
    EXPECT_EQ(reads[0].body, body);
    EXPECT_TRUE(reads[0].bodyAtBufferPlus16);
    EXPECT_TRUE(logged("ReadCB Result : 1"));
}

TEST_F(BridgeTest, TheTransportsCommandSelectsNotTheHeaders)
{
    side->deliverRaw(CMD_CARD_LIST, headerBytes(CMD_SHIP_LIST), {});
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].command, CMD_CARD_LIST);
    EXPECT_EQ(reads[0].header.nCommand, CMD_SHIP_LIST);
}

TEST_F(BridgeTest, EmptyBodyIsDispatchedAsZerosAtBufferPlus16)
{
    // A large packet first, so stale bytes would show if the buffer were not cleared.
    side->deliverRaw(CMD_CARD_LIST, headerBytes(CMD_CARD_LIST), counting(2100));
    // The body before this one was 2100 bytes without a zero among them, so whatever survives of
    // it is visible to the checks below.
    side->deliverRaw(CMD_STATUS, headerBytes(CMD_STATUS), {});
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[1].body.empty());
    EXPECT_TRUE(reads[1].bodyAtBufferPlus16);
    // bufferAfterBody is a copy of at most 64 bytes taken while the callback ran. The check on
    // m_pucQueue below covers the whole body area, but after the dispatch.
    EXPECT_TRUE(std::all_of(reads[1].bufferAfterBody.begin(), reads[1].bufferAfterBody.end(),
                            [](unsigned char b) { return b == 0; }));
    // The first 16 bytes are skipped because they hold the packet's header.
    EXPECT_TRUE(std::all_of(HVNetworkBrg::m_pucQueue.begin() + 16, HVNetworkBrg::m_pucQueue.end(),
                            [](unsigned char b) { return b == 0; }));
}

TEST_F(BridgeTest, EveryPacketFindsTheBufferZeroPastItsBodyWhateverCameBefore)
{
    // Growing, shrinking, full and empty bodies in turn: each sees its own bytes and nothing of
    // an earlier, longer packet.
    const std::size_t sizes[] = {700, 2100, 1500, 0, 57344 - 16, 3, 57344 - 16, 40000, 41000};
    // An expectation inside a callback that never runs would pass unnoticed, so the runs are
    // counted and compared with the number of sizes at the end.
    std::size_t checked = 0;
    onRead = [&](const ReceivedPacket& p) {
        const auto* end = HVNetworkBrg::m_pucQueue.data() + HVNetworkBrg::m_pucQueue.size();
        // With a body of 57344 - 16 bytes this range is empty and the check holds trivially. The
        // 3-byte body that follows a full one is the hard case: nearly the whole buffer has to be
        // cleared again.
        EXPECT_TRUE(std::all_of(p.body + p.bodyLength, end, [](unsigned char b) { return b == 0; }))
            << "after a body of " << p.bodyLength << " bytes";
        ++checked;
    };
    for (std::size_t n : sizes) {
        auto body = counting(n);
        side->deliverRaw(CMD_CARD_LIST, headerBytes(CMD_CARD_LIST), body);
        ASSERT_FALSE(reads.empty());
        EXPECT_EQ(reads.back().body, body);
    }
    EXPECT_EQ(checked, std::size(sizes));
}

TEST_F(BridgeTest, ShortBodyReadsZerosPastItsEndThroughTheReader)
{
    onRead = [](const ReceivedPacket& p) {
        auto r = p.bodyReader();
        EXPECT_EQ(r.size(), 6u);
        // The reader is little-endian: bytes 1, 2, 3, 4 give 0x04030201.
        EXPECT_EQ(r.i32(0), 0x04030201);
        // Only bytes 5 and 6 exist at offset 4; the two missing ones count as zero, giving
        // 0x00000605.
        EXPECT_EQ(r.i32(4), 0x0605);
        EXPECT_EQ(r.i32(200), 0);
        // Asked after the reads at 4 and 200, both of which ran past the six bytes. A short body
        // is thus reported by the flag, not by the values.
        EXPECT_TRUE(r.wasShort());
        EXPECT_EQ(p.body[6], 0);   // the raw buffer is zero past the body as well
    };
    side->deliverRaw(CMD_STATUS, headerBytes(CMD_STATUS), {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(reads.size(), 1u);
}

TEST_F(BridgeTest, BadPacketsAreDroppedBeforeDispatch)
{
    struct Case {
        const char* what;
        std::size_t headerLength;
        std::size_t bodyLength;
    } cases[] = {
        {"header of 15 bytes", 15, 10},
        {"header of 17 bytes", 17, 10},
        {"no header", 0, 0},
        {"body one byte over the buffer", 16, 57344 - 16 + 1},
        {"body far over the buffer", 16, 100000},
    };
    // 0x5C is neither zero nor the 0xAB of the bodies, so both a stray copy and a stray clearing
    // of the buffer would show.
    HVNetworkBrg::m_pucQueue.fill(0x5C);
    for (const auto& c : cases) {
        std::vector<unsigned char> header(c.headerLength, 0);
        std::vector<unsigned char> body(c.bodyLength, 0xAB);
        side->deliverRaw(CMD_DRAW, header, body);
        EXPECT_TRUE(reads.empty()) << c.what;
    }
    // Nothing was copied anywhere.
    EXPECT_TRUE(std::all_of(HVNetworkBrg::m_pucQueue.begin(), HVNetworkBrg::m_pucQueue.end(),
                            [](unsigned char b) { return b == 0x5C; }));
    EXPECT_TRUE(logged("dropped"));

    // The largest packet that fits still arrives whole.
    auto full = counting(57344 - 16);
    // No packet was recorded before this one, so the count of 1 below also proves that the
    // refusals left the read path working.
    side->deliverRaw(CMD_DRAW, headerBytes(CMD_DRAW), full);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].body, full);
}

TEST_F(BridgeTest, PacketDeliveredFromInsideACallbackWaitsForItToReturn)
{
    // A vector rather than a single int, so a second run of the outer branch would show as an
    // extra entry.
    std::vector<int> firstBodyAfterNested;
    onRead = [&](const ReceivedPacket& p) {
        // The nested packet comes back through this same onRead. Without the return it would
        // deliver another packet from its own callback, and so on without end.
        if (p.command != CMD_CARD_LIST)
            return;
        side->deliverRaw(CMD_SHIP_LIST, headerBytes(CMD_SHIP_LIST), {9, 9, 9, 9});
        side->deliverDisconnect(1);
        // The nested packet must not have overwritten the buffer under this handler.
        firstBodyAfterNested.push_back(p.bodyReader().i32(0));
        // The disconnect was delivered one step earlier but has to wait just like the packet, so
        // nothing is recorded while this handler still runs.
        EXPECT_TRUE(disconnects.empty());
    };
    side->deliverRaw(CMD_CARD_LIST, headerBytes(CMD_CARD_LIST), {1, 0, 0, 0});
    // There is no drain in between: the packet and the disconnect that were held back have run by
    // the time the outer deliverRaw returns.
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(firstBodyAfterNested, std::vector<int>{1});
    EXPECT_EQ(reads[1].command, CMD_SHIP_LIST);
    EXPECT_EQ(reads[1].body, (std::vector<unsigned char>{9, 9, 9, 9}));
    EXPECT_EQ(disconnects, std::vector<bool>{true});
}

TEST_F(BridgeTest, DisconnectResultBecomesABoolean)
{
    side->deliverDisconnect(0);
    // Any non-zero result counts as true, and the log line keeps the original number.
    side->deliverDisconnect(5);
    EXPECT_EQ(disconnects, (std::vector<bool>{false, true}));
    EXPECT_TRUE(logged("disconnect Result : 5"));
}

TEST_F(BridgeTest, SendWithEmptyBodyPassesNullAndZero)
{
    unsigned char header[16] = {};
    unsigned char unused[4] = {1, 2, 3, 4};
    // The pointer is valid but the length is 0. The length decides, and Java gets null instead of
    // the four bytes.
    EXPECT_TRUE(bridge->send(header, 16, unused, 0));
    // A negative length is treated as empty and handed on as 0, not as -5.
    EXPECT_TRUE(bridge->send(header, 16, nullptr, -5));
    ASSERT_EQ(side->sent.size(), 2u);
    for (const auto& p : side->sent) {
        EXPECT_TRUE(p.bodyWasNull);
        EXPECT_EQ(p.bodyLength, 0);
        EXPECT_EQ(p.headerLength, 16);
    }
}

TEST_F(BridgeTest, SendPassesHeaderAndBodyBytes)
{
    _PACK_HEADER h;
    h.nId = 99;
    h.nLength = 8;
    h.nCommand = CMD_DRAW;
    h.nParam = 1004;
    unsigned char header[16];
    h.encode(header);
    const unsigned char body[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(bridge->send(header, 16, body, 8));
    ASSERT_EQ(side->sent.size(), 1u);
    EXPECT_EQ(side->sent[0].header.nParam, 1004);
    EXPECT_EQ(side->sent[0].header.nCommand, CMD_DRAW);
    EXPECT_EQ(side->sent[0].body, std::vector<unsigned char>(body, body + 8));

    // Both refusals happen before the Java side is called, which is why the count of sent packets
    // stays at 1.
    EXPECT_FALSE(bridge->send(header, 16, nullptr, 8));   // a length without bytes
    EXPECT_FALSE(bridge->send(nullptr, 16, body, 8));
    EXPECT_EQ(side->sent.size(), 1u);
}

TEST_F(BridgeTest, ConnectUsesTheConfiguredHostAndPortAndReportsAtOnce)
{
    // Set after the bridge was constructed, so connect must read the host at the time of the call.
    bridge->m_strServerHost = "game.example";
    // The scripted answers are used up in order, one for each connect.
    side->connectAnswers = {false, true};
    EXPECT_FALSE(bridge->connect());
    EXPECT_TRUE(bridge->connect());
    // The callback hears of the failure as well as the success, and no queue is drained before
    // this check.
    EXPECT_EQ(connects, (std::vector<bool>{false, true}));
    ASSERT_EQ(side->connects.size(), 2u);
    EXPECT_EQ(side->connects[0].host, "game.example");
    // The test sets no port, so 60015 is the value of fresh settings.
    EXPECT_EQ(side->connects[0].port, 60015);
}

TEST_F(BridgeTest, MissingJavaMethodsMakeOperationsDoNothing)
{
    using M = ScriptedJavaSide::Method;
    for (M m : {M::Connect, M::SendPacket, M::GetIdentifier, M::GetPhoneNum, M::GetModel, M::GetGcmKey, M::UtfEncoding,
                M::UtfDecoding, M::OpenUrl, M::KakaoRun})
        side->setMissing(m);

    // A refused connect reports false through the callback, as the test above shows. A missing
    // method returns false and stays silent.
    EXPECT_FALSE(bridge->connect());
    EXPECT_TRUE(connects.empty());   // no callback: no popup, no login
    unsigned char header[16] = {};
    EXPECT_FALSE(bridge->send(header, 16, nullptr, 0));
    EXPECT_TRUE(side->sent.empty());
    EXPECT_EQ(bridge->getIdentifier(0), 0);
    EXPECT_EQ(bridge->getDeviceUdid(), "");
    EXPECT_EQ(bridge->getDeviceName(), "");
    EXPECT_EQ(bridge->getDevicePushKey(), "");
    // This answers true although the key text above is empty, so the answer can't be taken as
    // proof that there is a key.
    EXPECT_TRUE(bridge->isDevicePushKey());
    EXPECT_EQ(bridge->UTF16Encoding("abc"), nullptr);
    // A failed encoding leaves a length of 0, so a caller that looks only at the length finds
    // nothing to copy.
    EXPECT_EQ(bridge->encodedLength(), 0u);
    const unsigned char bytes[2] = {'a', 0};
    EXPECT_EQ(bridge->UTF16Decoding(bytes, 2), nullptr);
    bridge->openURL("https://example.invalid/");
    bridge->kakaoRun(0);
    EXPECT_TRUE(side->openedUrls.empty());
    EXPECT_TRUE(side->kakaoInvites.empty());

    // With no Java side selected at all, the same.
    setJavaSide(nullptr);
    EXPECT_FALSE(bridge->connect());
    EXPECT_EQ(bridge->getDeviceName(), "");
    EXPECT_TRUE(logged("Failed to find static method id of connect"));
}

TEST_F(BridgeTest, DeviceTextsAndServicesPassThrough)
{
    EXPECT_EQ(bridge->getIdentifier(0), 1234);
    EXPECT_EQ(side->identifierArguments, std::vector<int>{0});
    EXPECT_EQ(bridge->getDeviceUdid(), "scripted-udid");
    EXPECT_EQ(bridge->getDeviceName(), "ScriptedPhone");
    EXPECT_EQ(bridge->getDevicePushKey(), "scripted-push-key");
    bridge->openURL("https://community.example/");
    bridge->kakaoRun(0);
    EXPECT_EQ(side->openedUrls, std::vector<std::string>{"https://community.example/"});
    EXPECT_EQ(side->kakaoInvites, std::vector<int>{0});
}

TEST_F(BridgeTest, EncodingFillsTheClearedScratchBuffer)
{
    // The 300 letters fill 600 bytes of the scratch buffer first; if the next call didn't clear
    // it, their tail would fail the last check.
    ASSERT_NE(bridge->UTF16Encoding(std::string(300, 'z')), nullptr);
    const unsigned char* enc = bridge->UTF16Encoding("ab");
    // The result points into the shared scratch buffer, so it holds only until the next encoding.
    // Copy it out before encoding again.
    ASSERT_EQ(enc, HVNetworkBrg::m_TempEncodeStr.data());
    EXPECT_EQ(bridge->encodedLength(), 4u);
    EXPECT_EQ(std::vector<unsigned char>(enc, enc + 4), (std::vector<unsigned char>{'a', 0, 'b', 0}));
    EXPECT_TRUE(std::all_of(enc + 4, enc + wire::kTextScratchSize, [](unsigned char b) { return b == 0; }));
}

TEST_F(BridgeTest, OverlongConversionsAreCutToTheirBuffers)
{
    // 10,239 letters and one surrogate pair: the pair would straddle the buffer's end.
    std::string text(10239, 'a');
    text += "\xF0\x9F\x98\x80";
    ASSERT_NE(bridge->UTF16Encoding(text), nullptr);
    // 10,239 letters take 2 bytes each, which makes 20,478. The pair needs 4 more and is left out
    // as a whole rather than cut in half.
    EXPECT_EQ(bridge->encodedLength(), 20478u);

    std::vector<unsigned char> many = utf16(std::string(30000, 'b'));
    const char* decoded = bridge->UTF16Decoding(many.data(), many.size());
    ASSERT_NE(decoded, nullptr);
    // 30,000 letters decode to as many UTF-8 bytes, more than the buffer holds. The cut leaves one
    // byte for the terminating zero that strlen relies on.
    EXPECT_EQ(std::strlen(decoded), wire::kTextScratchSize - 1);

    // A cut never splits a character: 가 is 3 UTF-8 bytes.
    std::string korean;
    for (int i = 0; i < 7000; ++i)
        korean += "\xEA\xB0\x80";
    auto koreanUtf16 = utf16(korean);
    decoded = bridge->UTF16Decoding(koreanUtf16.data(), koreanUtf16.size());
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::strlen(decoded) % 3, 0u);
    // The 6 counts UTF-16 bytes, not letters: three units of 2 bytes give three letters.
    EXPECT_EQ(bridge->decodeText(koreanUtf16.data(), 6), "\xEA\xB0\x80\xEA\xB0\x80\xEA\xB0\x80");
}

TEST_F(BridgeTest, DestroyedBridgeLeavesNoCallbackBehind)
{
    // The Java side outlives the bridge here, so later deliveries must find the process-wide
    // callbacks already empty.
    bridge.reset();
    side->deliverRaw(CMD_LOGIN, headerBytes(CMD_LOGIN), {1, 2});
    side->deliverDisconnect(1);
    EXPECT_TRUE(reads.empty());
    EXPECT_TRUE(disconnects.empty());
    EXPECT_FALSE(g_readCB);
    EXPECT_FALSE(g_conCB);
}

TEST_F(BridgeTest, NewBridgeClearsTheProcessWideCallbacks)
{
    ASSERT_TRUE(g_readCB);
    // Constructing a bridge is enough to empty the callbacks, even while the fixture's bridge is
    // still alive. SetNetworkLib therefore has to come after the construction of the latest
    // bridge.
    HVNetworkBrg second(AppConfig::instance().serverHost);
    EXPECT_FALSE(g_readCB);
    EXPECT_FALSE(g_disConCB);
    EXPECT_FALSE(g_conCB);
    EXPECT_FALSE(g_writeCB);
}
