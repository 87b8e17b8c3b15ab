#include "secret/sshowgraph.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QShowEvent>

#include "base/filesystem.h"
#include "pictures/fitpicture.h"
#include "secret/picturebox.h"
#include "secret/picturefile.h"
#include "shell/desktop.h"
#include "shell/errordisplay.h"
#include "shell/fonts.h"
#include "shell/mainformfields.h"
#include "shell/waitcursor.h"
#include "vault/secretclicks.h"
#include "vault/vaultlayout.h"

namespace {

const QRect kImage1DesignedBounds(96, 48, 105, 105);

} // namespace

TShowGraph::TShowGraph(const MainFormFields& mainForm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , Image1(new PictureBox(this))
    , Label1(new QLabel(this))
    , m_mainForm(mainForm)
{
    Image1->setGeometry(kImage1DesignedBounds);
    Image1->setCursor(Qt::PointingHandCursor);
    connect(Image1, &PictureBox::pressed, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at) {
            try {
                Image1MouseDown(button, shift, at.x(), at.y());
            } catch (const std::exception& error) {
                ShowException(error);
            }
        });
    // A JPEG is decoded when first drawn. One that fails there is dropped
    // by the control, which leaves the showing without its picture, as a
    // failed load does. Queued: the control is not hidden from inside its
    // own paint.
    connect(
        Image1, &PictureBox::drawFailed, this,
        [this] {
            if (!pictureShown())
                Image1->hide();
        },
        Qt::QueuedConnection);

    // Drawn on the window's black, above the picture. A display of another
    // size than the recording's can map a recorded point under it: presses
    // go through it, so that where it covers the picture they are clicks on
    // the picture, at the picture's own pixels.
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label1->setTextFormat(Qt::PlainText);
    Label1->setText(QStringLiteral(
        "Kaldrino - Appuyez sur la touche \"ECHAP\" de votre clavier quand vous avez fini vos clics"));
    Label1->setFont(dialogFont(true));
    QPalette labelPalette = Label1->palette();
    labelPalette.setColor(QPalette::Window, Qt::black);
    labelPalette.setColor(QPalette::WindowText, Qt::white);
    Label1->setPalette(labelPalette);
    Label1->setAutoFillBackground(true);
    Label1->move(8, 8);
    Label1->adjustSize();
    Label1->raise();

    FormCreate();
}

void TShowGraph::FormCreate()
{
    setGeometry(QRect(QPoint(0, 0), PrimaryDisplaySize()));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    Mode.clear();
}

void TShowGraph::FormShow()
{
    // Nothing of the previous showing may stand when the load fails.
    ClickCount = 0;
    Recognized = false;
    WipeClicks(Recorded.points);
    Recorded.shownSize = QSize();
    Recorded.orientation = kStoredOrientation;
    WipeClicks(m_clicks);
    m_clicks.reserve(64); // a list that grows leaves copies behind
    m_verifier = nullptr;
    // The clicks to make were recorded on the picture turned one way: it is
    // shown that way again. A new recording shows it upright.
    int orientation = kOrientationAsStored;
    if (Mode == ShowGraphMode::Record) {
        orientation = kOrientationFromFile;
    } else if (Mode == ShowGraphMode::Verify) {
        m_verifier = Verifier ? Verifier : StoredSecretVerifier(vaultFile());
        orientation = m_verifier.orientation();
    }
    LoadPicture(ImagePath, orientation);
}

void TShowGraph::LoadPicture(const QString& path, int orientation)
{
    // The previous picture goes first: after a failed load the screen shows
    // none, and no press can count as a click.
    dropPicture();
    if (!FileExists(path))
        return;
    const WaitCursor wait;
    PicturePtr picture = LoadPictureFile(path, orientation);
    const QSize natural = picture->naturalSize();
    const QSize fitted = FitPicture(natural.width(), natural.height(), width(), height());
    Image1->setGeometry(QRect(CentredPosition(fitted, width(), height()), fitted));
    Image1->setPicture(std::move(picture));
    Image1->show();
}

bool TShowGraph::pictureShown() const
{
    return Image1->picture() != nullptr;
}

void TShowGraph::dropPicture()
{
    Image1->hide();
    Image1->setPicture(nullptr);
}

void TShowGraph::Image1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)
{
    // Only a press on a picture is a click: not one on the black screen
    // left by a picture that failed to load or to draw.
    if (!pictureShown())
        return;
    ++ClickCount;
    if (Mode == ShowGraphMode::Record) {
        // Positions are in the fitted picture's pixels, and the fitted size
        // follows the display: the recording keeps both.
        Recorded.points.emplace_back(X, Y);
        Recorded.shownSize = Image1->size();
        Recorded.orientation = Image1->picture()->orientation();
    } else if (Mode == ShowGraphMode::Verify) {
        m_clicks.emplace_back(X, Y);
    }
}

void TShowGraph::FormKeyDown(int key, Qt::KeyboardModifiers)
{
    if (key == Qt::Key_Escape)
        close();
}

void TShowGraph::FormClose()
{
    Recognized = false;
    // Clicks on a picture that was not there recognise nothing.
    if (Mode == ShowGraphMode::Verify && pictureShown() && ClickCount > 0 && m_verifier)
        verifyClicks();
    WipeClicks(m_clicks);
    m_verifier = nullptr;
}

void TShowGraph::verifyClicks()
{
    const WaitCursor wait;
    try {
        Recognized = m_verifier(m_clicks, Image1->size(), Image1->picture()->naturalSize());
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TShowGraph::done(int result)
{
    // Every way of closing passes here: Escape, the window manager's close,
    // and termination's reject().
    FormClose();
    QDialog::done(result);
}

void TShowGraph::setVisible(bool visible)
{
    // Placed at 0, 0 at the display's size, the window would still be free
    // to be moved, shrunk or covered by a panel: a window manager or a
    // compositor honours only the full-screen state, asked for at each
    // showing, on the primary display.
    if (visible && !isVisible()) {
        if (QScreen* primary = QGuiApplication::primaryScreen())
            setScreen(primary);
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
    QDialog::setVisible(visible);
}

void TShowGraph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // A failed load ends the show step; the screen is shown all the same.
    try {
        FormShow();
    } catch (const std::exception& error) {
        ShowException(error);
    }
}

void TShowGraph::keyPressEvent(QKeyEvent* event)
{
    // The window sees every key; QDialog's own Enter and Escape handling
    // does not apply.
    FormKeyDown(event->key(), event->modifiers());
    event->accept();
}

QString TShowGraph::vaultFile() const
{
    return vault::vaultPath(m_mainForm.AppDir);
}
