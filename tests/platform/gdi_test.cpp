// What a painted window hands on of the keyboard and the mouse: the buttons
// it takes and the characters a key gives.
#include "platform/surface.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include "platform/gdi.h"

#include <string>
#include <vector>

namespace {

// Writes the key, character, button and wheel calls to log in the order they arrive. The other
// callbacks are empty, so focus, size or paint calls never disturb a comparison with the whole
// log.
class Recorder : public platform::SurfaceInput {
public:
    std::vector<std::string> log;
    void surfaceKeyDown(UINT vk) override { log.push_back("key " + std::to_string(vk)); }
    // The cast is needed: BYTE is unsigned char, and std::string has no operator+ for that type.
    void surfaceChar(BYTE ch) override { log.push_back(std::string("char ") + char(ch)); }
    void surfaceButtonDown(int, int, UINT, bool right) override { log.push_back(right ? "right down" : "left down"); }
    void surfaceButtonUp(int, int, UINT, bool right) override { log.push_back(right ? "right up" : "left up"); }
    void surfaceDoubleClick(int, int, UINT) override {}
    void surfaceMouseMove(int, int, UINT) override {}
    void surfaceWheel(int delta, UINT) override { log.push_back("wheel " + std::to_string(delta)); }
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
        // Declared before the surface, so it is destroyed after the surface that was given its
        // address.
        Recorder input;
        platform::Surface surface(&input, false);
        surface.resize(50, 50);
        const QPointF at(10, 10);
        // A press counts its own button among those held, while the release below passes an empty
        // set, because nothing is held once the button is up.
        QMouseEvent press(QEvent::MouseButtonPress, at, surface.mapToGlobal(at), c.button, c.button, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, surface.mapToGlobal(at), c.button, {}, {});
        // sendEvent delivers before it returns and does not take ownership, so the events can live
        // on the stack and the log is complete at the comparison.
        QCoreApplication::sendEvent(&surface, &press);
        QCoreApplication::sendEvent(&surface, &release);
        // The whole log is compared, so a middle or back button that gave even one entry would
        // fail.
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
        // The event carries the text "f" in every case, also with Control or Alt, so a missing
        // character must come from the modifier and not from an empty text.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_F, c.modifiers, QStringLiteral("f"));
        QCoreApplication::sendEvent(&surface, &key);
        const bool gave = std::find(input.log.begin(), input.log.end(), "char f") != input.log.end();
        EXPECT_EQ(gave, c.character) << c.modifiers;
        // 70 is 0x46, the code of the letter F. It has to be the first entry, ahead of any
        // character.
        EXPECT_EQ(input.log.front(), "key 70") << "the key itself still arrives";
        surface.detach();
    }
}

// A wheel's notch is one wheel message; a touchpad's small steps, in angle or
// only in pixels, add up to notches, and a turn back starts afresh.
TEST(Surface, WheelStepsAddUpToWholeNotches)
{
    // The pixels of one notch: three text lines in the default font. The 3 must agree with
    // setWheelScrollLines below, and the font with the one set on the surface. A height of 16
    // gives 48, so four steps of -24 make two notches.
    const int notchPixels = 3 * QFontMetrics(QFont()).height();
    const struct {
        const char* name;
        // The length of angles sets how many events are sent. A missing entry in pixels counts as
        // no pixel movement.
        std::vector<QPoint> angles, pixels;
        // A turn of -240 must give two messages of -120, not one. Ten steps of 30 make 300: two
        // notches, and the remaining 60 gives nothing. In the turning case a plain sum would end
        // at 90 - 90 - 40 = -40 without a message; starting afresh gives -130, hence one.
        std::vector<std::string> expected;
    } cases[] = {
        {"a wheel", {{0, 120}, {0, -240}}, {}, {"wheel 120", "wheel -120", "wheel -120"}},
        {"a touchpad in angles", std::vector<QPoint>(10, QPoint(0, 30)), {}, {"wheel 120", "wheel 120"}},
        {"a touchpad that turns back", {{0, 90}, {0, -90}, {0, -40}}, {}, {"wheel -120"}},
        {"a touchpad in pixels", std::vector<QPoint>(4, QPoint()), std::vector<QPoint>(4, QPoint(0, -notchPixels / 2)),
         {"wheel -120", "wheel -120"}},
    };
    platform::setWheelScrollLines(3);
    for (const auto& c : cases) {
        Recorder input;
        platform::Surface surface(&input, false);
        surface.setFont(QFont());
        for (size_t i = 0; i < c.angles.size(); ++i) {
            const QPoint pixels = i < c.pixels.size() ? c.pixels[i] : QPoint();
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), pixels, c.angles[i], Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(&surface, &wheel);
        }
        EXPECT_EQ(input.log, c.expected) << c.name;
        surface.detach();
    }
}

}  // namespace
