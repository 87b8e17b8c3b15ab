/*
 * Checks NeedsOwnTitleBar against a table of platform names: the three wayland names listed must
 * answer true, and every other name, the empty one included, must answer false.
 */
#include <gtest/gtest.h>

#include <QString>

#include "shell/titlebardecision.h"

namespace {

struct PlatformCase {
    const char16_t* platform;
    bool ownTitleBar;
};

TEST(NeedsOwnTitleBar, OnlyWaylandPlatformsGetOurs)
{
    const PlatformCase cases[] = {
        { u"wayland", true },
        { u"wayland-egl", true },
        { u"wayland-xcomposite-glx", true },
        { u"xcb", false },
        { u"offscreen", false },
        { u"windows", false },
        { u"minimal", false },
        { u"eglfs", false },
        { u"", false },
    };
    for (const PlatformCase& c : cases) {
        const QStringView platform(c.platform);
        // The name is streamed only into the failure message, so a failing row can be told apart
        // from the others in the loop.
        EXPECT_EQ(NeedsOwnTitleBar(platform), c.ownTitleBar)
            << "platform \"" << platform.toString().toStdString() << '"';
    }
}

} // namespace
