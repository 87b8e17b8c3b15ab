/*
 * Tests what WindowFrame::install does to a window. Where the frame is not forced, it leaves the
 * window untouched. With the fixture forcing the frame on, the window becomes frameless with a
 * TitleBar child, and its client area keeps the size the window had before. A sizeable window gets
 * a size grip, the caption follows the window title, and the close button goes through the
 * window's own closeEvent. WindowFrame::of and clientArea are how the tests reach the installed
 * frame afterwards.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/titlebar.h"
#include "shell/windowframe.h"

namespace {

// Builds its windows with our frame forced on, whatever the platform.
class WindowFrameTest : public ::testing::Test {
protected:
    // TearDown switches the forcing back off, so it does not carry into tests outside this
    // fixture, such as the plain TEST that follows.
    void SetUp() override { WindowFrame::forceForTesting(true); }
    void TearDown() override { WindowFrame::forceForTesting(false); }
};

// Built without the fixture, so the frame is not forced. Install is expected to add no frame and
// to keep the flags, the fixed 632 x 453 size and the button's geometry exactly as they were.
TEST(WindowFrameOnThisPlatform, NothingChangesWhereThePlatformFramesTheWindow)
{
    QDialog window(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(40, 138, 75, 25);
    window.setFixedSize(632, 453);
    const Qt::WindowFlags flags = window.windowFlags();

    WindowFrame::install(window, TitleBarButtons::None, FrameSizing::Fixed);

    EXPECT_EQ(WindowFrame::of(window), nullptr);
    EXPECT_EQ(window.findChild<TitleBar*>(), nullptr);
    EXPECT_EQ(window.windowFlags(), flags);
    EXPECT_EQ(window.size(), QSize(632, 453));
    EXPECT_EQ(button->geometry(), QRect(40, 138, 75, 25));
}

TEST_F(WindowFrameTest, AWindowWithALayoutKeepsItsClientSize)
{
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* content = new QLabel(QStringLiteral("contenu"));
    layout->addWidget(content);
    window.resize(320, 240);

    WindowFrame::install(window, TitleBarButtons::Close, FrameSizing::Sizeable);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    const QRect client = WindowFrame::clientArea(window);
    // The client keeps the 320 x 240 given before install, and the label sits inside it by the
    // layout's 5-pixel margins: a 310 x 230 rectangle inset 5 from the client's top left.
    EXPECT_EQ(client.size(), QSize(320, 240));
    EXPECT_EQ(content->geometry(), client.adjusted(5, 5, -5, -5));
    // QRect::bottom is top + height - 1, so the + 1 gives the first row below the title bar; the
    // client may start there or lower.
    EXPECT_GE(client.top(), WindowFrame::of(window)->titleBar()->geometry().bottom() + 1);
    // A sizeable window can be resized from its corner.
    EXPECT_NE(window.findChild<QSizeGrip*>(), nullptr);
}

TEST_F(WindowFrameTest, TheCaptionFollowsTheTitleAndIsElidedOnlyWhenItMust)
{
    QDialog window;
    window.setWindowTitle(QStringLiteral("Choix d'une image"));
    window.setFixedSize(200, 100);
    WindowFrame::install(window, TitleBarButtons::Close, FrameSizing::Fixed);
    const TitleBar& bar = *WindowFrame::of(window)->titleBar();
    EXPECT_EQ(bar.shownCaption(), QStringLiteral("Choix d'une image"));

    window.setWindowTitle(
        QStringLiteral("Un titre bien trop long pour tenir dans une fenêtre aussi étroite"));
    // No show or event processing happens between setWindowTitle and these checks, so the caption
    // must follow the change at once. In 200 pixels the long title keeps its start and ends in
    // U+2026.
    EXPECT_TRUE(bar.shownCaption().startsWith(QStringLiteral("Un titre")));
    EXPECT_TRUE(bar.shownCaption().endsWith(QChar(0x2026))) << bar.shownCaption().toStdString();
}

TEST_F(WindowFrameTest, TheCloseButtonClosesThroughTheWindowsOwnHandling)
{
    // A window that refuses to close, as a window that asks first does.
    class Refusing : public QWidget {
    public:
        int asked = 0;

    protected:
        // Counting each ask and ignoring the event lets the test see that the button asked the
        // window exactly once and that the refusal was respected.
        void closeEvent(QCloseEvent* event) override
        {
            ++asked;
            event->ignore();
        }
    } window;
    // Flags as the table window has them: Qt would take the frameless hint
    // away again from a customised frame with a close button.
    window.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    window.setFixedSize(300, 200);
    WindowFrame::install(window, TitleBarButtons::Close, FrameSizing::Fixed);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QToolButton* close = WindowFrame::of(window)->titleBar()->closeButton();
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(window.asked, 1);
    EXPECT_TRUE(window.isVisible());
}

} // namespace
