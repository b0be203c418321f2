#include "src/ui/UiUtilities.h"

#include <QRect>
#include <gtest/gtest.h>

namespace {

TEST(FitFrameInto, MovesAndShrinksAFrameOntoTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    struct Case
    {
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {{10, 20, 400, 300}, {10, 20, 400, 300}},      // already inside
        {{1000, 600, 400, 300}, {880, 500, 400, 300}}, // over the right and bottom edges
        {{-8, -30, 1280, 720}, {0, 0, 1280, 720}},     // a frame reaching past the top left
        {{100, 100, 1282, 742}, {0, 58, 1280, 742}},   // wider than the screen by its border
        {{50, 50, 2000, 1000}, {0, 0, 1280, 800}},     // larger than the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(kivo::fitFrameInto(c.frame, screen), c.fitted) << c.frame.x() << "," << c.frame.y();
}

} // namespace
