// The event stream's two forms and its memory.

#include "Events.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>

namespace {

// One event with its expected output in both formats. emit is run once on a text log and once on a
// JSON log, so it must not depend on state from an earlier call.
struct Case {
    std::function<void(host::EventLog&)> emit;
    const char* text;   // the line without its time stamp
    const char* json;   // the object without "t"
};

} // namespace

TEST(EventLog, EveryEventInBothForms)
{
    const Case cases[] = {
        {[](host::EventLog& e) { e.toast("환영합니다."); }, "toast \"환영합니다.\"",
         R"({"event":"toast","text":"환영합니다."})"},
        {[](host::EventLog& e) { e.popup("네트워크 에러", "상태를\n확인", 1); },
         "popup \"네트워크 에러\" \"상태를\\n확인\" type=1",
         R"({"event":"popup","title":"네트워크 에러","text":"상태를\n확인","type":1})"},
        {[](host::EventLog& e) { e.sound("effect sound/button.m4a"); }, "sound effect sound/button.m4a",
         R"({"event":"sound","request":"effect sound/button.m4a"})"},
        {[](host::EventLog& e) { e.request(27, 1, 0, 20); }, "request 27 CMD_NAME_CHECK nParam=1 flag=0 body=20",
         R"({"event":"request","command":27,"name":"CMD_NAME_CHECK","nParam":1,"flag":0,"length":20})"},
        {[](host::EventLog& e) { e.response(1, 3, 0, 328); }, "response 1 CMD_LOGIN nParam=3 flag=0 body=328",
         R"({"event":"response","command":1,"name":"CMD_LOGIN","nParam":3,"flag":0,"length":328})"},
        {[](host::EventLog& e) { e.response(999, 0, 2, 0); }, "response 999 CMD_UNKNOWN nParam=0 flag=2 body=0",
         R"({"event":"response","command":999,"name":"CMD_UNKNOWN","nParam":0,"flag":2,"length":0})"},
        {[](host::EventLog& e) { e.scene("push", "GameMain"); }, "scene push GameMain",
         R"({"event":"scene","change":"push","scene":"GameMain"})"},
        {[](host::EventLog& e) { e.connect("127.0.0.2", 60015, true); }, "connect 127.0.0.2:60015 ok",
         R"({"event":"connect","host":"127.0.0.2","port":60015,"ok":true})"},
        {[](host::EventLog& e) { e.connect("nowhere", 60015, false); }, "connect nowhere:60015 failed",
         R"({"event":"connect","host":"nowhere","port":60015,"ok":false})"},
        {[](host::EventLog& e) { e.disconnect(); }, "disconnect", R"({"event":"disconnect"})"},
        {[](host::EventLog& e) { e.openUrl("https://x.example/a?b=\"c\""); },
         "open-url \"https://x.example/a?b=\\\"c\\\"\"",
         R"({"event":"open-url","address":"https://x.example/a?b=\"c\""})"},
        {[](host::EventLog& e) { e.kakaoInvite(0); }, "kakao-invite 0", R"({"event":"kakao-invite","argument":0})"},
        {[](host::EventLog& e) { e.applicationEnd(); }, "end", R"({"event":"end"})"},
        {[](host::EventLog& e) { e.command("tap btn.png"); }, "> tap btn.png",
         R"({"event":"command","line":"tap btn.png"})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream text, json;
        host::EventLog t(host::EventFormat::Text, text);
        host::EventLog j(host::EventFormat::Json, json);
        // A fixed clock makes the stamp predictable: 12.5 is printed with two decimals, padded to
        // eight characters, as "[   12.50] ".
        t.setClock([] { return 12.5; });
        j.setClock([] { return 12.5; });
        c.emit(t);
        c.emit(j);
        EXPECT_EQ(text.str(), std::string("[   12.50] ") + c.text + "\n");

        ASSERT_FALSE(json.str().empty());
        EXPECT_EQ(json.str().back(), '\n');
        // The first newline must also be the last character. The popup case has a newline in its
        // text, which therefore has to be escaped inside the JSON string.
        EXPECT_EQ(json.str().find('\n'), json.str().size() - 1) << "one object a line";
        nlohmann::json got = nlohmann::json::parse(json.str());
        EXPECT_DOUBLE_EQ(got["t"].get<double>(), 12.5);
        // With the time removed, the whole objects are compared: a missing or extra key fails,
        // while the order of keys doesn't matter.
        got.erase("t");
        EXPECT_EQ(got, nlohmann::json::parse(c.json));
    }
}

TEST(EventLog, DumpIsTheInspectorTextOrOneJsonObject)
{
    std::ostringstream text, json;
    host::EventLog t(host::EventFormat::Text, text);
    host::EventLog j(host::EventFormat::Json, json);
    // No clock is set here, and the expected stamp is 0.00. The text form puts the dump below its
    // own event line unchanged, while JSON nests it under "screen".
    t.dumpText("Scene tag=-1\n  Label text=\"a\"\n");
    j.dumpJson(nlohmann::json{{"scene", "MainMenu"}});
    EXPECT_EQ(text.str(), "[    0.00] dump\nScene tag=-1\n  Label text=\"a\"\n");
    nlohmann::json got = nlohmann::json::parse(json.str());
    EXPECT_EQ(got["event"], "dump");
    EXPECT_EQ(got["screen"]["scene"], "MainMenu");
}

TEST(EventLog, RemembersWhatItWroteAfterAPoint)
{
    std::ostringstream out;
    host::EventLog log(host::EventFormat::Text, out);
    log.toast("첫째");
    // The mark is the number of the event just written, and seenSince() looks strictly after it.
    // So "첫째" is not found from mark but is found from 0, which lies before the first event.
    const auto mark = log.lastSeq();
    log.toast("둘째");
    log.sound("effect sound/x.mp3");
    EXPECT_TRUE(log.seenSince(mark, "toast", "둘째"));
    EXPECT_FALSE(log.seenSince(mark, "toast", "첫째"));
    EXPECT_TRUE(log.seenSince(0, "toast", "첫째"));
    // Kind and text must both match: "둘째" was logged, but as a toast and not as a popup.
    EXPECT_FALSE(log.seenSince(0, "popup", "둘째"));

    // A long session keeps only the recent past, and still answers for it.
    for (int i = 0; i < 10000; ++i)
        log.sound("effect sound/step.mp3");
    log.toast("마지막");
    // By now 10004 events have been logged, so older ones must have been dropped. Sequence numbers
    // still have to work as marks afterwards: lastSeq() - 1 leaves just the newest event to
    // search.
    EXPECT_LT(log.history().size(), 5000u);
    EXPECT_TRUE(log.seenSince(log.lastSeq() - 1, "toast", "마지막"));
}

TEST(EventLog, HiddenKindsStayOutOfTheStreamButCountForScripts)
{
    std::ostringstream out;
    host::EventLog log(host::EventFormat::Text, out);
    // hide() answers whether the name is a kind that can be hidden. "dump" and "end" are refused,
    // and so is "sounds", which shows that names have to match exactly.
    EXPECT_TRUE(log.hide("effects"));
    EXPECT_TRUE(log.hide("toast"));
    EXPECT_FALSE(log.hide("dump"));
    EXPECT_FALSE(log.hide("end"));
    EXPECT_FALSE(log.hide("sounds"));

    const auto mark = log.lastSeq();
    log.sound("effect sound/missile_u.mp3");
    log.sound("music play sound/bgm_main.mp3 loop");
    log.toast("함선 생성 완료");
    log.request(80, 0, 0, 0);
    // "effects" removes the sound request that starts with "effect" but leaves the music request,
    // so two of the four events reach the stream.
    EXPECT_EQ(out.str(), "[    0.00] sound music play sound/bgm_main.mp3 loop\n"
                         "[    0.00] request 80 CMD_STATUS nParam=0 flag=0 body=0\n");
    // Hiding affects the output alone. The toast is still remembered, so a script waiting for it
    // finds it.
    EXPECT_TRUE(log.seenSince(mark, "toast", "함선 생성 완료"));
}
