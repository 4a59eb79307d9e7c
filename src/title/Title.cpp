// The title phase up to the first form: the maker's logo, the opening story of the first run, the
// title screen itself, the forced-update offer and the text rules the forms check input with.

#include "lobby/MainMenu.hpp"

#include "app/GameApp.hpp"
#include "net/HVNetworkBrg.hpp"
#include "platform/Actions.hpp"
#include "platform/Director.hpp"
#include "platform/Log.hpp"
#include "ui/GenericP.hpp"

namespace {

constexpr float kLogoSeconds = 3.0f;
constexpr float kFadeSeconds = 0.5f;
// Each page of the story waits for its turn: page 1 goes at 5 s, page 2 at 10 s, page 3 at 15 s.
constexpr float kPage1Seconds = 5.0f;
constexpr float kPage2Seconds = 10.0f;
constexpr float kPage3Seconds = 15.0f;
constexpr int kStoryZ = 1;
constexpr int kSkipZ = 2;

bool isAsciiLetterOrDigit(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// First byte of a three-byte sequence in the Hangul syllable range.
bool isHangulLead(unsigned char c)
{
    return c >= 0xEA && c <= 0xED;
}

} // namespace

// ---- Logo and story -----------------------------------------------------------------------------

void MainMenu::loadLogo()
{
    if (app)
        app->Sound_Bgm_Start("sound/bgm_title.mp3");
    auto logo = nv::Sprite::create("image/tarnex.png");
    logo->setPosition({winSize.width / 2, winSize.height / 2});
    addChild(logo);
    logo->runAction(nv::Sequence::create({
        nv::DelayTime::create(kLogoSeconds),
        nv::FadeOut::create(kFadeSeconds),
        nv::CallFuncN::create([this](nv::Node* node) { startOpening(node); }),
    }));
}

void MainMenu::startOpening(nv::Node* logo)
{
    if (logo && logo->getParent())
        logo->removeFromParentAndCleanup(true);
    if (app && app->m_nSkipInfo == 1)
        showOpening();
    else
        startTitle(nullptr);
}

void MainMenu::showOpening()
{
    const nv::Vec2 centre{winSize.width / 2, winSize.height / 2};
    struct Page {
        const char* image;
        int tag;
        float seconds;
        bool last;
    };
    // Added bottom page first, so page 1 lies on top.
    const Page pages[] = {
        {"image/story/story3.jpg", kStoryPage3Tag, kPage3Seconds, true},
        {"image/story/story2.jpg", kStoryPage2Tag, kPage2Seconds, false},
        {"image/story/story1.jpg", kStoryPage1Tag, kPage1Seconds, false},
    };
    for (const Page& p : pages) {
        nv::MenuItem::Callback onTap;
        if (p.last)
            onTap = [this](nv::MenuItem* sender) { startTitle(sender); };
        else
            onTap = [this](nv::MenuItem* sender) { storyView(sender); };
        auto item = nv::MenuItemImage::create(p.image, p.image, onTap);
        item->setTag(p.tag);
        auto menu = nv::Menu::createWithItem(item);
        menu->setPosition(centre);
        addChild(menu, kStoryZ, p.tag);

        std::vector<nv::RefPtr<nv::FiniteTimeAction>> steps{
            nv::DelayTime::create(p.seconds), nv::FadeOut::create(kFadeSeconds), nv::Hide::create()};
        if (p.last)
            steps.push_back(nv::CallFuncN::create([this](nv::Node* page) { startTitle(page); }));
        item->runAction(nv::Sequence::create(std::move(steps)));
    }

    auto skip = nv::MenuItemImage::create("image/story/skip_off.png", "image/story/skip_on.png",
                                          [this](nv::MenuItem* sender) { startTitle(sender); });
    skip->setTag(kSkipButtonTag);
    const nv::Size size = skip->getContentSize();
    auto menu = nv::Menu::createWithItem(skip);
    menu->setPosition({winSize.width - size.width / 2 - 10, winSize.height - size.height / 2 - 10});
    addChild(menu, kSkipZ, kSkipButtonTag);
}

void MainMenu::storyView(nv::Node* page)
{
    auto* item = dynamic_cast<nv::MenuItem*>(page);
    if (!item)
        return;
    // The page's own timer keeps running; it finds the page already gone.
    item->setEnabled(false);
    item->runAction(nv::Sequence::create({nv::FadeOut::create(kFadeSeconds), nv::Hide::create()}));
}

void MainMenu::startTitle(nv::Node* /*sender*/)
{
    if (app && app->m_nSkipInfo == 1) {
        // The story is shown once.
        app->m_nSkipInfo = 0;
        app->SaveConfigFile();
    }
    // The story goes with everything on it, including the timer that would call this again.
    for (int tag : {kStoryPage3Tag, kStoryPage2Tag, kStoryPage1Tag, kSkipButtonTag})
        while (getChildByTag(tag))
            removeChildByTag(tag, true);

    initMainMenuBG();
    removeChildByTag(kLoginBackgroundTag, true);
    auto background = nv::Sprite::create("image/log_in/bg_login.jpg");
    background->setPosition({winSize.width / 2, winSize.height / 2});
    addChild(background, 0, kLoginBackgroundTag);
    showLogin(1);
}

// ---- Forced update ------------------------------------------------------------------------------

void MainMenu::updateCheckPopup(const std::string& url)
{
    updateUrl = url;
    popup->genericPopup(
        "업데이트 알림", "최신버전 이용시 게임진행이 가능합니다.\n다운로드 하시겠습니까?",
        [this](nv::MenuItem* sender) { updateClick1(sender); }, [this](nv::MenuItem* sender) { updateClick2(sender); },
        2);
}

void MainMenu::updateClick1(nv::Node* /*sender*/)
{
    popup->hideGeneric();
    if (app && app->m_pNetwork)
        app->m_pNetwork->openURL(updateUrl);
}

void MainMenu::updateClick2(nv::Node* /*sender*/)
{
    popup->hideGeneric();
    nv::Director::instance().end();
}

// ---- Text rules ---------------------------------------------------------------------------------

int MainMenu::strlen_ko(const std::string& text)
{
    int count = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto c = static_cast<unsigned char>(text[i]);
        ++count;
        ++i;
        if (c & 0x80) {
            // Taken as a three-byte character; a zero among the skipped bytes still ends the text.
            for (int skipped = 0; skipped < 2 && i < text.size(); ++skipped, ++i)
                if (text[i] == '\0')
                    return count;
        }
    }
    return count;
}

bool MainMenu::strCheck(const std::string& text, bool allowKorean)
{
    int allowed = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isHangulLead(c)) {
            if (!allowKorean)
                break;
            ++allowed;
            i += 3;
            continue;
        }
        if (isAsciiLetterOrDigit(c))
            ++allowed;
        ++i;
    }
    return allowed == strlen_ko(text);
}
