#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <vector>

#include "pictures/picture.h"
#include "secret/clickverifier.h"
#include "vault/secretstore.h"

// The screen's two modes, as Mode holds them.
namespace ShowGraphMode {
inline constexpr QLatin1String Record("creer"); // the clicks are a new secret
inline constexpr QLatin1String Verify("verif"); // the clicks must open the secret
} // namespace ShowGraphMode

class PictureBox;
class QLabel;
struct MainFormFields;

// The click-secret screen: the picture fitted and centred on a black window
// covering the primary display. Every click on the picture is kept in
// memory; the screen itself writes nothing. In "creer" mode the clicks are
// the recording, read from Recorded once the screen has closed; in "verif"
// mode Verifier (the stored secret of the vault file when empty) decides,
// when the screen closes, whether they open the secret. Escape ends both.
// Callers set ImagePath and Mode (and Verifier), show it through ExecModal
// and read Recognized or Recorded afterwards; it gives no feedback while
// the user clicks.
//
// Positions are in the pixels of the picture as fitted to the display. A
// recording also keeps that fitted size, and a verification on a display
// that fits the picture to another size scales its clicks back to it, as
// long as the recorded size is one the picture could have been shown at.
// A recording shows a photograph upright, as its EXIF orientation says, and
// keeps that orientation too; a verification shows the picture turned as
// its secret was recorded (as stored for a secret recorded before
// orientations were kept).
// The instruction label lets presses through to the picture it covers.
// A showing whose picture fails to load or to draw shows none, counts no
// click and is never recognised.
class TShowGraph : public QDialog {
    Q_OBJECT
public:
    explicit TShowGraph(const MainFormFields& mainForm, QWidget* parent = nullptr);

    PictureBox* Image1;
    QLabel* Label1;
    std::int32_t ClickCount = 0;
    QString ImagePath;
    QString Mode;
    ClickVerifier Verifier;
    bool Recognized = false;
    RecordedClicks Recorded;

    void FormCreate();
    void FormShow();
    void LoadPicture(const QString& path, int orientation = kOrientationAsStored);
    void Image1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int X, int Y);
    void FormKeyDown(int key, Qt::KeyboardModifiers shift);
    void FormClose();

    void done(int result) override;
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString vaultFile() const;
    // The picture of this showing loaded and has not failed to draw: the
    // picture control holds it.
    bool pictureShown() const;
    // Hides Image1 and forgets its picture.
    void dropPicture();
    // Settles Recognized from this showing's clicks, then forgets them.
    void verifyClicks();

    const MainFormFields& m_mainForm;
    std::vector<QPoint> m_clicks;
    ClickVerifier m_verifier; // this showing's, in "verif" mode
};
