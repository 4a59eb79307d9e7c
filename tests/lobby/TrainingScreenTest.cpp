// The training screen from the player's side: the enchant target and materials with their
// limits, the evolution target rules, the mineral price of evolution and position change, and
// the result presentation.

#include "LobbyViewFixture.hpp"

#include "fleet/TrainingLayer.hpp"
#include "lobby/LobbyParts.hpp"
#include "wire/Commands.hpp"
#include "platform/Actions.hpp"

#include <algorithm>
#include <vector>

namespace {

// Plays the training screen against a scripted server side: a test opens the screen, chooses
// cards, delivers answer packets and checks the requests, toasts and pictures that follow. Cards
// are chosen by real taps (tapFrame, enchantByTaps) or by setting marks and selectedRow and
// calling the callbacks directly. The collection m_pCardList loses the consumed cards, while
// m_pViewList holds the rows being chosen from, so viewCards is read after a frame has opened its
// list. An enchant keeps a fixed order: target, materials, price answer, confirmation, CMD_ENCHANT
// answer, then a CMD_ENCHANT_LEVELUP answer if a level was gained.
class TrainingScreen : public LobbyViewTest {
protected:
    TrainingLayer& openTraining(MainMenu& lobby)
    {
        return openMenu(lobby, lobby.trainingButton, lobby.trainingLayer, "training screen");
    }

    // The pointers are borrowed from m_pViewList, so they are fetched again after a callback that
    // opens a list. An entry that is not a CardInfo comes out as null, and the callers here read
    // the cards without a null check.
    std::vector<CardInfo*> viewCards()
    {
        std::vector<CardInfo*> cards;
        for (const auto& item : *app().m_pViewList)
            cards.push_back(dynamic_cast<CardInfo*>(item.get()));
        return cards;
    }

    // Taps one of the enchant or evolution tab's two frames (1 target, 2 material).
    void tapFrame(TrainingLayer& screen, int tag)
    {
        // The tag alone does not identify a frame, so an item counts only if walking up its
        // parents meets subLayer. Without a subLayer the walk ends at null before any match, and
        // the failure reads "no frame".
        nv::Node* content = screen.subLayer.get();
        nv::MenuItem* item = findFirstOf<nv::MenuItem>([&](nv::MenuItem& m) {
            if (m.getTag() != tag)
                return false;
            for (nv::Node* n = m.getParent(); n; n = n->getParent())
                if (n == content)
                    return true;
            return false;
        });
        // A fatal assertion in a helper leaves the helper, not the test that called it. The test
        // goes on, and its own later checks fail as well.
        ASSERT_NE(item, nullptr) << "no frame " << tag;
        ASSERT_TRUE(tapNode(item));
    }

    // The name on the card picture of the training result.
    std::string resultCardName(MainMenu& lobby)
    {
        // A missing link at any step ends in "(no card)", so a comparison fails with a readable
        // text instead of reading through null.
        nv::Node* layer = lobby.popupLayer2.get();
        nv::Node* picture = layer ? layer->getChildByTag(MainMenu::kResultPictureTag) : nullptr;
        auto* name = picture ? picture->getChildByTag<nv::Label>(CardInfo::kFaceNameTag) : nullptr;
        return name ? name->getString() : "(no card)";
    }

    // The enchant as a player makes it: the target's row of the target list, OK, the material
    // rows touched until exactly `materials` are marked (the first row comes marked), OK, the
    // price answer, the enchant button and the popup's confirm. Returns the enchant request.
    const ScriptedJavaSide::SentPacket* enchantByTaps(MainMenu& lobby, TrainingLayer& screen, int target,
                                                      const std::vector<int>& materials, int price)
    {
        tapFrame(screen, 1);
        touchNumbered(lobby, target);
        if (!tapImage("image/common/btn_ok_off.png"))
            return nullptr;
        tapFrame(screen, 2);
        for (CardInfo* c : viewCards()) {
            const bool wanted = std::find(materials.begin(), materials.end(), c->nCardNo) != materials.end();
            // A touch flips a row's mark, so rows that already stand right are left alone. With
            // materials {3} and card 3 the first row, marked from the start, nothing is touched.
            if (c->materialMark != wanted)
                touchNumbered(lobby, c->nCardNo);
        }
        if (!tapImage("image/common/btn_ok_off.png"))
            return nullptr;
        // The price has to arrive before the enchant button is tapped: its answer is what sets
        // enchantReady. The body is a single four-byte integer.
        std::vector<unsigned char> answer(4);
        put(answer, 0, price);
        side->deliverResponse(CMD_ENCHANT_PRICE, 0, answer);
        // The second tap is tried only if the first found its button, because the confirm button
        // belongs to the popup the first one opens.
        if (!tapImage("image/training/btn_strong_off.png") || !tapImage("image/common/btn_confirm_off.png"))
            return nullptr;
        return side->lastSent(CMD_ENCHANT);
    }

    // Answers the enchant request with two integers, the gold spent at offset 0 and the experience
    // gained at offset 4. The tests use 1 for an enchant without a level and 15 for one that gains
    // a level.
    void deliverEnchant(int goldSpent, int expGained)
    {
        std::vector<unsigned char> answer(8);
        put(answer, 0, goldSpent);
        put(answer, 4, expGained);
        side->deliverResponse(CMD_ENCHANT, 0, answer);
    }

    // Waits for the result's sheet and closes it; the screen's tab reruns a frame later.
    void closeResult()
    {
        // The OK button comes with the sheet, after the effect has played. The position change
        // test finds its sheet 3.5 s after the answer, so 4 s leaves some margin.
        advance(4.0);
        ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
        frame();
    }

    // Keeps the order of the collection, so comparing with a vector checks the order of the cards
    // as well as which ones are left.
    std::vector<int> collectionNumbers()
    {
        std::vector<int> numbers;
        for (const auto& c : *app().m_pCardList)
            numbers.push_back(c->nCardNo);
        return numbers;
    }

    // Picks the enchant target `cardNo` through the target list.
    void pickEnchantTarget(MainMenu& lobby, TrainingLayer& screen, int cardNo)
    {
        // The list has to be opened first, as the marks are set on the rows this call lists. Marks
        // and selectedRow are then written directly in place of a touch, and the last call stands
        // for the OK button.
        screen.enchantCardCallback(sender(1).get());
        for (CardInfo* c : viewCards())
            c->rowMark = c->nCardNo == cardNo;
        lobby.selectedRow = cardNo;
        screen.enchantListCallback(nullptr);
    }
};

TEST_F(TrainingScreen, TheEnchantTargetCannotBeAtItsMaximumAndMaterialsNeedATarget)
{
    MainMenu& lobby = lobbyAfterTitle();
    auto maxed = card(1, 5, 1);
    maxed->nEnchant = 5;   // its maximum is 5
    addCards({maxed, card(2, 5, 0)});
    TrainingLayer& screen = openTraining(lobby);

    screen.enchantCardCallback(sender(2).get());
    EXPECT_TRUE(toastShown("강화 대상을 먼저 선택 하세요."));

    pickEnchantTarget(lobby, screen, 1);
    EXPECT_TRUE(toastShown("강화 래벨이 MAX입니다."));
    EXPECT_FALSE(screen.enchantTargetSet);

    // Picking again straight after the refusal shows that the refused card leaves no state behind
    // that blocks a valid choice.
    pickEnchantTarget(lobby, screen, 2);
    EXPECT_TRUE(screen.enchantTargetSet);
    EXPECT_EQ(screen.enchantTargetNo, 2);
    EXPECT_EQ(lobby.tableView.get(), nullptr) << "the list goes once the target is chosen";
}

TEST_F(TrainingScreen, TenMaterialsAskForThePriceElevenAreRefused)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1)});
    // Cards 2 to 12 are eleven bench cards (third argument 0), one more than the limit, so the
    // same list serves both the refused and the accepted choice.
    for (int i = 2; i <= 12; ++i)
        addCards({card(i, 5, 0)});
    TrainingLayer& screen = openTraining(lobby);
    pickEnchantTarget(lobby, screen, 1);
    ASSERT_TRUE(screen.enchantTargetSet);

    screen.enchantCardCallback(sender(2).get());
    ASSERT_EQ(viewCards().size(), 11u);
    for (CardInfo* c : viewCards())
        c->materialMark = c->rowMark = true;
    screen.enchantListCallback(nullptr);
    EXPECT_TRUE(toastShown("선택된 재료카드가 10명 이상입니다."));
    EXPECT_EQ(side->lastSent(CMD_ENCHANT_PRICE), nullptr);

    screen.enchantCardCallback(sender(2).get());
    std::vector<CardInfo*> cards = viewCards();
    // Assigns all eleven marks, not just the ten wanted: indexes 0 to 9 become true and index 10
    // false, which clears whatever the refused round may have left on the last card.
    for (std::size_t i = 0; i < cards.size(); ++i)
        cards[i]->materialMark = cards[i]->rowMark = i < 10;
    screen.enchantListCallback(nullptr);
    const auto* sent = side->lastSent(CMD_ENCHANT_PRICE);
    ASSERT_NE(sent, nullptr);
    // The header carries 1, the target's card number, and the body begins with the number of
    // materials.
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_EQ(bodyInt(*sent, 0), 10);
    EXPECT_NE(findLabel("10 명"), nullptr);

    // The integer is sent low byte first: 0xF4 + 0x01 * 256 = 244 + 256 = 500.
    side->deliverResponse(CMD_ENCHANT_PRICE, 0, {0xF4, 0x01, 0, 0});   // 500 gold
    EXPECT_TRUE(screen.enchantReady);
    auto* price = screen.subLayer->getChildByTag<nv::LabelAtlas>(TrainingLayer::kPriceLabelTag);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getString(), "500");
    screen.startEnchantCallback(nullptr);
    EXPECT_NE(findTextContaining("선원 10장을 선택하였습니다."), nullptr);
    EXPECT_NE(findTextContaining("500 골드에 강화하시겠습니까?"), nullptr);
}

TEST_F(TrainingScreen, EvolutionTargetsAndTheMineralPrice)
{
    MainMenu& lobby = lobbyAfterTitle();
    // Cards 1 and 2 match cards 3 and 4 except for one field raised to 100, nLevel in the first
    // and nEnchant in the second, so each refusal comes from that field alone.
    auto high = card(1, 5, 0, 5, 150);
    high->nLevel = 100;
    auto enchanted = card(2, 5, 0, 5, 150);
    enchanted->nEnchant = 100;
    addCards({high, enchanted, card(3, 5, 0, 5, 150), card(4, 5, 0, 5, 150)});
    TrainingLayer& screen = openTraining(lobby);
    screen.traniningMenuCallback(screen.tabButton(TrainingLayer::kEvolveTab));

    screen.moveupCardCallback(sender(2).get());
    EXPECT_TRUE(toastShown("진화 대상을 먼저 등록해 주세요.")) << "the material before the target";

    for (int refused : {1, 2}) {
        screen.moveupCardCallback(sender(1).get());
        lobby.selectedRow = refused;
        screen.moveupListCallback(nullptr);
        EXPECT_TRUE(toastShown("더이상 진화 할 수 없습니다.")) << "card " << refused;
        EXPECT_FALSE(screen.evolveTargetSet);
        // Both cards expect the same toast text, so time passes before the next round to keep the
        // first toast from answering for the second.
        advance(4.0);
    }

    screen.moveupCardCallback(sender(1).get());
    lobby.selectedRow = 3;
    screen.moveupListCallback(nullptr);
    ASSERT_TRUE(screen.evolveTargetSet);
    EXPECT_EQ(screen.evolveTargetNo, 3);

    // The target is never its own material.
    screen.evolveMaterialSet = false;
    // Builds the case by hand: the list is opened through the target frame, so that card 3 can be
    // chosen, and the target is then put back. With evolveTargetSet true, moveupListCallback takes
    // the chosen row as the material.
    screen.materialCards->clear();
    screen.moveupCardCallback(sender(1).get());
    screen.evolveTargetSet = true;
    screen.evolveTargetNo = 3;
    lobby.selectedRow = 3;
    screen.moveupListCallback(nullptr);
    EXPECT_FALSE(screen.evolveMaterialSet);
    EXPECT_TRUE(toastShown("진화 선원과 재료선원의 조건이 성립하지 않습니다."));

    // The list is not opened again, so this also checks that a refused material leaves the choice
    // open for another row.
    lobby.selectedRow = 4;
    screen.moveupListCallback(nullptr);
    EXPECT_TRUE(screen.evolveMaterialSet);
    EXPECT_EQ(screen.evolveMaterialNo, 4);

    // Tests both sides of the price: 199 is one short and sends nothing, while exactly 200 is
    // enough.
    app().m_nMineral = 199;
    screen.startMoveupCallback(nullptr);
    EXPECT_TRUE(toastShown("미네랄이 부족합니다."));
    EXPECT_EQ(side->lastSent(CMD_MOVEUP), nullptr);
    app().m_nMineral = 200;
    screen.startMoveupCallback(nullptr);
    const auto* sent = side->lastSent(CMD_MOVEUP);
    ASSERT_NE(sent, nullptr);
    // Here the header carries the price, not a card number as in the enchant requests; the body
    // names the target and then the material.
    EXPECT_EQ(sent->header.nParam, 200);
    EXPECT_EQ(bodyInt(*sent, 0), 3);
    EXPECT_EQ(bodyInt(*sent, 4), 4);
}

// Closing an evolution result returns to the evolution tab with the evolved card chosen again
// as the target, drawn in the first frame, and no material.
TEST_F(TrainingScreen, AfterAnEvolutionResultTheEvolvedCardStaysTheTarget)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nMineral = 400;
    addCards({card(1, 5, 0, 5, 150), card(2, 5, 0, 5, 150), card(3, 7, 1)});
    TrainingLayer& screen = openTraining(lobby);
    ASSERT_TRUE(tapImage("image/training/btn_evol2_off.png"));
    tapFrame(screen, 1);
    touchNumbered(lobby, 1);
    ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
    tapFrame(screen, 2);
    touchNumbered(lobby, 2);
    ASSERT_TRUE(tapImage("image/common/btn_ok_off.png"));
    ASSERT_TRUE(tapImage("image/training/btn_startev_off.png"));
    const auto* sent = side->lastSent(CMD_MOVEUP);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(bodyInt(*sent, 0), 1);
    EXPECT_EQ(bodyInt(*sent, 4), 2);

    // The body is 24 bytes, six integers; the last two stay zero.
    std::vector<unsigned char> answer(24);
    put(answer, 0, 1);    // target
    put(answer, 4, 2);    // material
    put(answer, 8, 1);    // group
    put(answer, 12, 5);   // amount
    side->deliverResponse(CMD_MOVEUP, 200, answer);
    EXPECT_EQ(resultCardName(lobby), "선원1");
    closeResult();

    EXPECT_EQ(lobby.listKind, TrainingLayer::kEvolveTab);
    EXPECT_TRUE(screen.evolveTargetSet);
    EXPECT_EQ(screen.evolveTargetNo, 1);
    EXPECT_FALSE(screen.evolveMaterialSet);
    // The frame is looked up only now, because the tab has been run again since the result closed.
    // No time passes after closeResult's single frame, so a card picture drawn any later would be
    // missed here and fail the test.
    nv::Node* frame = screen.subLayer ? screen.subLayer->getChildByTag(TrainingLayer::kTargetFrameTag) : nullptr;
    auto* name = frame ? frame->getChildByTag<nv::Label>(CardInfo::kFaceNameTag) : nullptr;
    ASSERT_NE(name, nullptr) << "the target frame is empty";
    EXPECT_EQ(name->getString(), "선원1");
    EXPECT_EQ(lobby.tableView.get(), nullptr);
}

TEST_F(TrainingScreen, PositionChangeCostsTwoHundredMineralsAndNeedsABenchCard)
{
    MainMenu& lobby = lobbyAfterTitle();
    addCards({card(1, 5, 1)});
    TrainingLayer& screen = openTraining(lobby);
    screen.traniningMenuCallback(screen.tabButton(TrainingLayer::kPositionTab));
    // The only card is not on the bench, so the tab refuses to open and listKind stays on the
    // enchant tab.
    EXPECT_TRUE(toastShown("후보 선원만 위치변경을 할 수 있습니다."));
    EXPECT_EQ(lobby.listKind, TrainingLayer::kEnchantTab);

    addCards({card(2, 7, 0)});
    screen.traniningMenuCallback(screen.tabButton(TrainingLayer::kPositionTab));
    ASSERT_EQ(lobby.listKind, TrainingLayer::kPositionTab);
    // Card 2 is the only bench card, and it is selected without a touch, so the button can be used
    // at once.
    EXPECT_EQ(lobby.selectedRow, 2);
    app().m_nMineral = 199;
    screen.changePositionCallback(nullptr);
    EXPECT_TRUE(toastShown("미네랄이 부족 합니다."));
    EXPECT_EQ(side->lastSent(CMD_POSITION_CHANGE), nullptr);
    app().m_nMineral = 200;
    screen.changePositionCallback(nullptr);
    const auto* sent = side->lastSent(CMD_POSITION_CHANGE);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 200);
    EXPECT_EQ(bodyInt(*sent, 0), 2);

    // The answer moves the card and presents it with seven frames, then its sheet; OK returns
    // the screen to the position list.
    side->deliverResponse(CMD_POSITION_CHANGE, 200, {2, 0, 0, 0, 12, 0, 0, 0});
    // The 200 minerals held less the price of 200 leave 0.
    EXPECT_EQ(app().m_nMineral, 0);
    nv::Node* effect = lobby.popupLayer2 ? lobby.popupLayer2->getChildByTag(MainMenu::kResultEffectTag) : nullptr;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(dynamic_cast<nv::Sprite*>(effect)->getTexturePath(), "image/training/jh1.png");
    // The same sprite pointer is read before and after the wait, so the effect has to change the
    // picture of one node; replacing the node for each frame would break this check.
    advance(1.5);
    EXPECT_EQ(dynamic_cast<nv::Sprite*>(effect)->getTexturePath(), "image/training/jh7.png");
    advance(2.0);
    EXPECT_TRUE(soundRequested("sound/enchant.mp3"));
    ASSERT_NE(lobby.popupLayer2->getChildByTag(MainMenu::kResultSheetTag), nullptr);
    ASSERT_TRUE(tapImage("image/common/btn_ok_off2.png"));
    frame();
    EXPECT_EQ(lobby.popupLayer2.get(), nullptr);
    EXPECT_EQ(lobby.listKind, TrainingLayer::kPositionTab);
    ASSERT_NE(lobby.tableView.get(), nullptr);
}

// The result shows the enchant target, not one of its materials, with its six frames; the raised
// stat is the one answer 38 carried.
TEST_F(TrainingScreen, TheEnchantResultShowsTheTargetInSixFrames)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nGold = 1000;
    // The target is a bench card this time, so it could itself turn up among the materials. Card 2
    // is not on the bench, which leaves card 3 as the one material to offer.
    addCards({card(1, 5, 0), card(2, 5, 1), card(3, 7, 0)});
    TrainingLayer& screen = openTraining(lobby);
    const auto* sent = enchantByTaps(lobby, screen, 1, {3}, 300);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_EQ(bodyInt(*sent, 0), 1);
    EXPECT_EQ(bodyInt(*sent, 4), 3) << "the materials are bench cards other than the target";

    deliverEnchant(300, 15);   // 15 > 10: one level, 5 left
    const auto* levelUp = side->lastSent(CMD_ENCHANT_LEVELUP);
    ASSERT_NE(levelUp, nullptr);
    EXPECT_EQ(levelUp->header.nParam, 1);
    EXPECT_EQ(bodyInt(*levelUp, 0), 1);
    EXPECT_EQ(bodyInt(*levelUp, 4), 5);
    // Six integers, one for each group; offset 8 is index 2, the third group.
    std::vector<unsigned char> gains(24);
    put(gains, 8, 3);   // the third group
    side->deliverResponse(CMD_ENCHANT_LEVELUP, 1, gains);

    // Card 1 was added first but now stands after card 2, so the order is part of what is checked.
    EXPECT_EQ(collectionNumbers(), (std::vector<int>{2, 1})) << "the material is gone";
    EXPECT_EQ(app().m_nGold, 700);
    EXPECT_EQ(resultCardName(lobby), "선원1");
    auto* effect = dynamic_cast<nv::Sprite*>(lobby.popupLayer2->getChildByTag(MainMenu::kResultEffectTag));
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getTexturePath(), "image/training/gh1.png");
    EXPECT_NE(findImage("image/training/title_evol.png"), nullptr);
    advance(1.15);
    EXPECT_EQ(effect->getTexturePath(), "image/training/gh6.png");
    // The card is looked up again by number, so the check reads what the collection holds after
    // the level-up and not an older copy.
    const CardInfo* target = lobbyparts::cardNumbered(app().m_pCardList.get(), 1);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->nEnchant, 1);
    // Each group takes three entries: group index 2 starts at 3 * 2 = 6, and its bonus is two
    // further on, at 8.
    EXPECT_EQ(target->nStat[3 * 2 + 2], 3) << "the gain goes to the third group's bonus";
}

// The top bar counts the cards left once an enchant has consumed its materials, whether the
// enchant gained a level (39, then 38) or not (39 alone).
TEST_F(TrainingScreen, TheTopBarCountsTheCardsLeftAfterAnEnchant)
{
    MainMenu& lobby = lobbyAfterTitle();
    for (int gained : {1, 15}) {
        SCOPED_TRACE(gained);
        // The second round uses the same lobby, so the cards, the gold and the limit are set anew;
        // the first round has consumed a card and spent 300 gold.
        app().m_pCardList->clear();
        app().m_nGold = 1000;
        app().m_nCrewMax = 40;
        addCards({card(1, 5, 1), card(2, 5, 0), card(3, 7, 0), card(4, 9, 0), card(5, 2, 0)});
        TrainingLayer& screen = openTraining(lobby);
        ASSERT_NE(lobby.crewCountLabel.get(), nullptr);
        ASSERT_EQ(lobby.crewCountLabel->getString(), "5/40");
        ASSERT_NE(enchantByTaps(lobby, screen, 1, {2}, 300), nullptr);
        deliverEnchant(300, gained);
        // The level-up is answered only if it was asked for: a gain of 1 sends no such request, a
        // gain of 15 does. The 24 zero bytes stand for a level that raises no stat.
        if (side->lastSent(CMD_ENCHANT_LEVELUP))
            side->deliverResponse(CMD_ENCHANT_LEVELUP, 1, std::vector<unsigned char>(24));
        EXPECT_EQ(app().m_pCardList->count(), 4u);
        EXPECT_EQ(lobby.crewCountLabel->getString(), "4/40");
        closeResult();
        // lastSent would otherwise still find the first round's requests, and the second round's
        // check for an enchant request could pass without a new one.
        side->sent.clear();
    }
}

// After one enchant nothing stays armed: the consumed materials leave the display list, and the
// enchant button asks for a new choice instead of offering the used-up cards again.
TEST_F(TrainingScreen, AFinishedEnchantLeavesNothingArmed)
{
    MainMenu& lobby = lobbyAfterTitle();
    app().m_nGold = 1000;
    addCards({card(1, 5, 1), card(2, 5, 0), card(3, 7, 0)});
    TrainingLayer& screen = openTraining(lobby);
    const auto* sent = enchantByTaps(lobby, screen, 1, {2, 3}, 300);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->header.nParam, 1);
    EXPECT_EQ(bodyInt(*sent, 0), 2);
    // The order in which the two materials are sent is left open, so the smaller and the larger
    // number are compared instead of the positions.
    EXPECT_EQ(std::min(bodyInt(*sent, 4), bodyInt(*sent, 8)), 2);
    EXPECT_EQ(std::max(bodyInt(*sent, 4), bodyInt(*sent, 8)), 3);

    deliverEnchant(300, 1);   // no level: the materials go at once
    EXPECT_EQ(collectionNumbers(), (std::vector<int>{1}));
    for (const auto& item : *app().m_pViewList)
        if (auto* c = dynamic_cast<CardInfo*>(item.get())) {
            // Fails only for a card that is both marked and gone from the collection; an unmarked
            // row, or a marked card still owned, is allowed.
            EXPECT_FALSE(c->materialMark && !lobbyparts::cardNumbered(app().m_pCardList.get(), c->nCardNo))
                << "a marked copy of the consumed card " << c->nCardNo << " stays listed";
        }
    EXPECT_EQ(resultCardName(lobby), "선원1");
    closeResult();

    // Forgets the requests of the finished enchant, so the empty check at the end speaks only of
    // the tap that follows.
    side->sent.clear();
    ASSERT_TRUE(tapImage("image/training/btn_strong_off.png"));
    EXPECT_TRUE(toastShown("강화카드 및 재료카드를 선택 하세요"));
    EXPECT_EQ(findTextContaining("장을 선택하였습니다."), nullptr) << "no confirmation over used-up materials";
    EXPECT_EQ(findMenuItem("image/common/btn_confirm_off.png"), nullptr);
    EXPECT_TRUE(side->sent.empty());
}

} // namespace
