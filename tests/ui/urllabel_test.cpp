/*
 * Tests the clickable URL label in two layers. UrlLabelTarget is a free function that chooses what
 * to open from a URL and a caption. A fixture shows a real TUrlLabel and drives it with simulated
 * mouse presses, with a test seam recording what would have been opened instead of handing it to
 * the shell. The fixture tests cover the colour while held, opening on release, releasing
 * elsewhere, and the Copy context action.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "shell/desktop.h"
#include "ui/urllabel.h"

namespace {

struct TargetCase {
    QString url;
    QString caption;
    QString expected;
};

TEST(UrlLabelTarget, PrefersTheUrlAndIgnoresBlanksAndControls)
{
    // The URL wins whenever it holds anything besides blanks and control characters, and it is
    // passed on untrimmed, as " x " shows. Otherwise the caption is used, also untrimmed. A
    // caption made only of blanks and controls gives the empty string.
    const TargetCase cases[] = {
        { "file:///guide.html", "guide.html", "file:///guide.html" },
        { "", "guide.html", "guide.html" },
        { " \t\r\n", "guide.html", "guide.html" },
        { QString(QChar(1)), "guide.html", "guide.html" },
        { "", "  guide.html ", "  guide.html " }, // opened untrimmed
        { " x ", "guide.html", " x " },
        { "", " \x1f", "" },
        { "", "", "" },
    };
    for (const TargetCase& c : cases)
        EXPECT_EQ(UrlLabelTarget(c.url, c.caption), c.expected)
            << c.url.toStdString() << " / " << c.caption.toStdString();
}

class UrlLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda captures this, so TearDown clears the seam before the fixture and its vector
        // are destroyed.
        setShellOpenSeamForTesting([this](const QString& target) { opened.push_back(target); });
        label.setText(QStringLiteral("guide.html"));
        label.URL = QStringLiteral("file:///opt/kaldrino/guide.html");
        // At 120 by 16, the point (4, 4) lies on the label and (400, 4) lies off it, which the
        // release tests rely on.
        label.resize(120, 16);
        label.show();
    }
    void TearDown() override { setShellOpenSeamForTesting({}); }

    TUrlLabel label;
    std::vector<QString> opened;
};

TEST_F(UrlLabelTest, TurnsPurpleWhileHeldAndOpensOnRelease)
{
    const QColor blue(0, 0, 255);
    EXPECT_EQ(label.textColor(), blue);
    EXPECT_TRUE(label.font().underline());

    // Opening waits for the release: a press alone only turns the text purple (128, 0, 128).
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(label.textColor(), QColor(128, 0, 128));
    EXPECT_TRUE(opened.empty());
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(label.textColor(), blue);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], label.URL);
}

TEST_F(UrlLabelTest, ReleasedElsewhereOpensNothing)
{
    QTest::mousePress(&label, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    // A release at x = 400 is past the 120-pixel width, so the colour goes back to blue but
    // nothing is opened.
    QTest::mouseRelease(&label, Qt::LeftButton, Qt::NoModifier, QPoint(400, 4));
    EXPECT_EQ(label.textColor(), QColor(0, 0, 255));
    EXPECT_TRUE(opened.empty());
}

TEST_F(UrlLabelTest, CopyPutsTheCaptionOnTheClipboard)
{
    ASSERT_EQ(label.contextMenuPolicy(), Qt::ActionsContextMenu);
    const QList<QAction*> items = label.actions();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Copy"));

    // Triggering the action directly skips showing a menu. The clipboard receives the caption, not
    // the URL.
    items[0]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("guide.html"));
}

} // namespace
