// What a painted window hands on of the keyboard and the mouse: the buttons
// it takes and the characters a key gives.
#include "platform/surface.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Recorder : public platform::SurfaceInput {
public:
    std::vector<std::string> log;
    void surfaceKeyDown(UINT vk) override { log.push_back("key " + std::to_string(vk)); }
    void surfaceChar(BYTE ch) override { log.push_back(std::string("char ") + char(ch)); }
    void surfaceButtonDown(int, int, UINT, bool right) override { log.push_back(right ? "right down" : "left down"); }
    void surfaceButtonUp(int, int, UINT, bool right) override { log.push_back(right ? "right up" : "left up"); }
    void surfaceDoubleClick(int, int, UINT) override {}
    void surfaceMouseMove(int, int, UINT) override {}
    void surfaceWheel(int, UINT) override {}
    void surfaceVScroll(int, int) override {}
    void surfaceFocus(bool) override {}
    void surfaceSize(int, int) override {}
    void surfacePaint() override {}
    void surfaceComposition(bool) override {}
};

TEST(Surface, TakesTheLeftAndRightButtonsOnly)
{
    const struct {
        Qt::MouseButton button;
        std::vector<std::string> expected;
    } cases[] = {
        {Qt::LeftButton, {"left down", "left up"}},
        {Qt::RightButton, {"right down", "right up"}},
        {Qt::MiddleButton, {}},
        {Qt::BackButton, {}},
    };
    for (const auto& c : cases) {
        Recorder input;
        platform::Surface surface(&input, false);
        surface.resize(50, 50);
        const QPointF at(10, 10);
        QMouseEvent press(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), c.button, c.button, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), c.button, {}, {});
        QCoreApplication::sendEvent(&surface, &press);
        QCoreApplication::sendEvent(&surface, &release);
        EXPECT_EQ(input.log, c.expected) << c.button;
        surface.detach();
    }
}

TEST(Surface, AKeyGivesItsCharacterUnlessControlOrAltIsHeld)
{
    const struct {
        Qt::KeyboardModifiers modifiers;
        bool character;
    } cases[] = {
        {Qt::NoModifier, true},
        {Qt::ShiftModifier, true},
        {Qt::ControlModifier, false},
        {Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        Recorder input;
        platform::Surface surface(&input, false);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F, c.modifiers, QStringLiteral("f"));
        QCoreApplication::sendEvent(&surface, &key);
        const bool gave = std::find(input.log.begin(), input.log.end(), "char f") != input.log.end();
        EXPECT_EQ(gave, c.character) << c.modifiers;
        EXPECT_EQ(input.log.front(), "key 70") << "the key itself still arrives";
        surface.detach();
    }
}

}  // namespace
