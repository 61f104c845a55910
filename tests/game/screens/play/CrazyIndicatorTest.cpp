#include "framework/graphics/Graphics.h"
#include "framework/graphics/images/MemoryImage.h"
#include "game/board/levels/CCrazyLevel.h"
#include "game/board/levels/CCrazyTurns.h"
#include "game/data/pictures/CSceneObj.h"
#include "tests/game/screens/play/BoardWidgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The sample blocks' size: the indicator's area round the panel's centre-area point.
constexpr int32_t kBlockWidth = 64;
constexpr int32_t kBlockHeight = 40;

// A crazy level showing its colour on the sample HUD panel, whose blocks are
// each of one solid colour of its own.
class CrazyIndicatorTest : public BoardTest::BoardWidgetFixture {
protected:
    CrazyIndicatorTest() { mCrazy.Init(); }
    ~CrazyIndicatorTest() override { mCrazy.Shutdown(); }

    // The pixels of the indicator's area as the panel draws it now.
    std::vector<uint32_t> IndicatorArea()
    {
        Lumo::MemoryImage screen(&App());
        screen.SetSize(800, 64);
        Lumo::Graphics g(&screen);
        mPanel.Draw(g, 0, 0);
        const CGamePanel::Point centre = mPanel.ActiveLayout().mCentreArea;
        const uint32_t* bits = screen.GetPixelBits();
        std::vector<uint32_t> area;
        for (int32_t y = centre.mY - kBlockHeight / 2; y < centre.mY + kBlockHeight / 2; ++y)
            for (int32_t x = centre.mX - kBlockWidth / 2; x < centre.mX + kBlockWidth / 2; ++x)
                area.push_back(bits[y * 800 + x]);
        return area;
    }

    // The area showing the block of the colour as the panel shows an
    // indicator, with the crazy indicator's glow; -1: showing none.
    std::vector<uint32_t> AreaShowingBlock(int32_t colour)
    {
        CSceneObj block;
        if (colour >= 0) {
            block.mSlot = mField.BlockDefs()[size_t(colour)].mSprite;
            block.mColorTrack = mCrazy.Indicator().mColorTrack;
        }
        mPanel.SetCrazyIndicator(colour >= 0 ? &block : nullptr, true);
        return IndicatorArea();
    }

    CCrazyTurns mTurns{mField.Grid(), mLevels, mLevelHost};
    CCrazyLevel mCrazy{{&mProcessor, &mField, &mBall, &mTracks, &mAnims, &mSceneObjects, &mTurns, &mPanel}};
};

} // namespace

// The crazy colour is the last of the level's; the indicators of their own
// are for the first four, and the colours past them are shown by their block.
// A colour the field has no block of shows nothing rather than another one.
TEST_F(CrazyIndicatorTest, TheHudShowsTheBlockOfTheCrazyColourWhicheverItIs)
{
    const int32_t fieldColours = int32_t(mField.BlockDefs().size());
    ASSERT_EQ(fieldColours, 5);
    struct Case {
        int32_t mColours;
        int32_t mShown;
    };
    for (const Case& c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{6, -1}}) {
        SCOPED_TRACE("colours " + std::to_string(c.mColours));
        for (const int32_t mode : {CGamePanel::kBasic, CGamePanel::kScore}) {
            mPanel.StartLevel(mode, false);
            mCrazy.NewTurn(c.mColours);
            const std::vector<uint32_t> shown = IndicatorArea();
            for (int32_t colour = -1; colour < fieldColours; ++colour)
                EXPECT_EQ(shown == AreaShowingBlock(colour), colour == c.mShown) << "block " << colour;
        }
    }
}
