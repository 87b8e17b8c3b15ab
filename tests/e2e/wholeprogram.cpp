/*
 * Builds each test's world and drives the program through it. SetUp makes a temporary root holding
 * the program's folder, a home and a pictures folder, copies the built program in, and empties an
 * artifacts folder named after the test. A test must call startDisplay before startProgram, since
 * each ProgramRun is given the display; TearDown drops the run before the display. The helpers
 * wait for a window by caption or by process, take a numbered screenshot, send clicks or keys,
 * then wait for the window to go, so each step starts from a settled screen; setUpSecret chains
 * them through a whole first-run setup.
 */
#include "wholeprogram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "testpicture.h"

// The 2 pixels skip the grid's frame: cell(0, 1) is at (10, 135), 261 x 21, and cell(1, 2) at
// (271, 156), 167 x 21.
QRect tablewindow::cell(int column, int row)
{
    const int left = 8 + 2 + (column == 0 ? 0 : 261);
    return QRect(left, 112 + 2 + 21 * row, column == 0 ? 261 : 167, 21);
}

void WholeProgram::SetUp()
{
    // Without the temporary root no folder below can be made.
    ASSERT_TRUE(m_root.isValid());
    const QString root = m_root.path() + QLatin1Char('/');
    m_appDir = root + QStringLiteral("Kaldrino/");
    m_home = root + QStringLiteral("home/");
    m_picturesDir = root + QStringLiteral("Mes images/");
    for (const QString& folder : { m_appDir, m_home, m_picturesDir })
        ASSERT_TRUE(QDir().mkpath(folder));
    // The home folder is also the program's runtime folder, which must be private.
    QFile::setPermissions(m_home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALDRINO_EXECUTABLE), m_appDir + QStringLiteral("kaldrino")))
        << "the built program is missing: " KALDRINO_EXECUTABLE;

    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name
        = QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    // Parameterized tests have a '/' in both names, as in "Displays/FirstAndSecondRun"; replacing
    // it keeps one folder per test.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    m_artifacts = QStringLiteral(KALDRINO_E2E_ARTIFACTS "/") + name;
    // Screenshots of an earlier run of the same test are cleared first.
    QDir(m_artifacts).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_artifacts));
}

void WholeProgram::TearDown()
{
    // The program first: it must not outlive its display.
    m_run.reset();
    m_display.reset();
}

void WholeProgram::startDisplay(QSize size)
{
    m_display = std::make_unique<VirtualDisplay>(size);
}

void WholeProgram::startProgram()
{
    // The previous run is released before the next one is made.
    m_run.reset();
    m_run = std::make_unique<ProgramRun>(m_appDir + QStringLiteral("kaldrino"), *m_display, m_home,
        m_artifacts + QStringLiteral("/program.log"));
}

void WholeProgram::expectProgramEnds()
{
    // Requires a run from startProgram; any exit code but 0 fails the test.
    EXPECT_EQ(m_run->waitForExit(), 0);
}

int WholeProgram::programExitCode()
{
    return m_run->waitForExit();
}

void WholeProgram::stopDisplay()
{
    m_display.reset();
}

void WholeProgram::shot(const QString& step)
{
    // A window is mapped before it is painted.
    QThread::msleep(300);
    // The counter is per test and padded to two digits, so the third shot of a step "chooser" is
    // "03-chooser.png".
    m_display->screenshot(
        QStringLiteral("%1/%2-%3.png").arg(m_artifacts).arg(++m_shots, 2, 10, QLatin1Char('0')).arg(step));
}

void WholeProgram::answerMessage(const QString& caption, const QString& step, const QString& keys)
{
    // The box is looked at before it is answered, and focused so the keys reach it rather than the
    // window beneath.
    const QString box = m_display->waitForWindow(caption);
    shot(step);
    m_display->focus(box);
    m_display->key(keys);
    m_display->waitUntilGone(box);
}

void WholeProgram::clickSecret(const std::vector<QPoint>& clicks, const QString& step)
{
    // The click screen is the program's window covering the whole display; Escape ends the input
    // after the clicks.
    const QString screen = m_display->waitForWindowAt(pid(), QRect(QPoint(0, 0), m_display->size()));
    shot(step + QStringLiteral("-screen"));
    for (const QPoint& at : clicks)
        m_display->click(at);
    m_display->focus(screen);
    m_display->key(QStringLiteral("Escape"));
    m_display->waitUntilGone(screen);
}

void WholeProgram::press(const QString& caption, const QRect& control)
{
    m_display->clickIn(m_display->waitForWindow(caption), control);
}

QSize WholeProgram::shownPictureSize() const
{
    // The test picture fitted to this display's size.
    return fittedSize(kPictureSize, m_display->size());
}

std::vector<QPoint> WholeProgram::detailsInShownPicture() const
{
    std::vector<QPoint> points;
    for (const QPoint& detail : pictureDetails())
        points.push_back(inShownPicture(detail, kPictureSize, shownPictureSize()));
    return points;
}

std::vector<QPoint> WholeProgram::detailsOnScreen() const
{
    // Adding the fitted picture's origin turns picture coordinates into screen pixels.
    const QPoint origin = fittedOrigin(shownPictureSize(), m_display->size());
    std::vector<QPoint> points;
    for (const QPoint& p : detailsInShownPicture())
        points.push_back(origin + p);
    return points;
}

QString WholeProgram::setUpSecret(const QString& picture, const std::vector<QPoint>& clicks)
{
    // An empty list means the test picture's details as a person would click them.
    const std::vector<QPoint> secret = clicks.empty() ? detailsOnScreen() : clicks;
    using namespace setupdialog;
    const QString dialog = m_display->waitForWindow(captions::kSetup, std::chrono::seconds(30));
    shot(QStringLiteral("setup-dialog"));
    EXPECT_TRUE(m_display->windowsNamed(captions::kInformation).isEmpty())
        << "a message came before the setup dialog";

    m_display->clickIn(dialog, kBrowse);
    const QString chooser = m_display->waitForWindow(captions::kChooser);
    shot(QStringLiteral("chooser"));
    m_display->focus(chooser);
    m_display->type(picture);
    shot(QStringLiteral("chooser-path-typed"));
    m_display->key(QStringLiteral("Return"));
    m_display->waitUntilGone(chooser);

    // Nothing of the chooser may stay on screen: a leftover popup would
    // swallow the next click.
    QStringList leftovers = m_display->windowsOf(pid());
    leftovers.removeAll(dialog);
    EXPECT_TRUE(leftovers.isEmpty()) << "a window of the chooser (its file-name completion list) stays on "
                                        "screen after the chooser closed; it takes the next click";
    // After reporting, a click on the blank spot dismisses the leftovers so the rest of the setup
    // can still run.
    if (!leftovers.isEmpty()) {
        shot(QStringLiteral("chooser-leftover"));
        m_display->clickIn(dialog, kBlank);
        for (const QString& window : leftovers)
            m_display->waitUntilGone(window);
    }
    shot(QStringLiteral("picture-chosen"));

    m_display->clickIn(dialog, kRecord);
    answerMessage(captions::kInformation, QStringLiteral("record-message"));
    clickSecret(secret, QStringLiteral("record"));

    m_display->clickIn(dialog, kTest);
    answerMessage(captions::kInformation, QStringLiteral("test-message"));
    clickSecret(secret, QStringLiteral("test"));

    // "Bravo, le code secret a bien été reconnu !" is the only information
    // box here; a failed test shows a warning instead.
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms for up to 20 seconds; a warning box means the recorded clicks were not
    // recognised.
    while (m_display->windowsNamed(captions::kInformation).isEmpty()) {
        if (!m_display->windowsNamed(captions::kWarning).isEmpty()) {
            shot(QStringLiteral("test-failed"));
            throw E2eFailure("the test of the recorded clicks was not recognised");
        }
        if (clock.elapsed() > 20000)
            throw E2eFailure("no verdict after the test of the recorded clicks");
        QThread::msleep(100);
    }
    // The verdict box is then answered like any other message.
    answerMessage(captions::kInformation, QStringLiteral("test-passed"));

    shot(QStringLiteral("ready"));
    // OK leads to the table window, whose id is returned for addEntries.
    m_display->clickIn(dialog, kOk);
    const QString table = m_display->waitForWindow(captions::kTable);
    shot(QStringLiteral("table-window"));
    return table;
}

void WholeProgram::addEntries(
    const QString& tableWindow, int existingEntries, const std::vector<Entry>& entries)
{
    // With one existing entry the first new row is 2.
    int row = existingEntries + 1; // row 0 is the header
    for (const auto& [description, password] : entries) {
        // Each "Ajouter" adds a row, and clicking its first cell focuses it before typing; Tab
        // moves to the password cell.
        m_display->clickIn(tableWindow, tablewindow::kAdd);
        m_display->clickIn(tableWindow, tablewindow::cell(0, row));
        m_display->type(description);
        m_display->key(QStringLiteral("Tab"));
        m_display->type(password);
        m_display->key(QStringLiteral("Return"));
        // Rows advance one per entry, in the given order.
        ++row;
    }
    shot(QStringLiteral("entries-typed"));
}
