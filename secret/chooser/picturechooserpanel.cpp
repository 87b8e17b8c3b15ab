/*
 * Loads the file the chooser's selection points at, shows its size in the caption and draws it as
 * a thumbnail in a bevelled area; the button or a double click opens the preview window on it. The
 * drawing area paints nothing itself: the panel filters its paint and double-click events.
 * resizeEvent places every child by hand. A file that fails to load leaves the panel empty, and an
 * empty panel draws "(vide)" centred.
 */
#include "secret/chooser/picturechooserpanel.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "base/filesystem.h"
#include "pictures/previewrect.h"
#include "secret/chooser/previewform.h"
#include "secret/picturefile.h"
#include "secret/setupresources.h"
#include "shell/termination.h"

namespace {

constexpr int kBorder = 6; // the panel's inner border
constexpr int kCaptionHeight = 23;

// Null or of width 0 or less, as the 0 x 0 picture of an empty bitmap file; painting and the
// preview both treat such a picture as none.
bool isEmpty(const PicturePtr& picture)
{
    return !picture || picture->naturalSize().width() <= 0;
}

} // namespace

TPicturePanel::TPicturePanel(QWidget* parent)
    : QWidget(parent)
    , PictureLabel(new QLabel(this))
    , PreviewButton(new QToolButton(this))
    , PaintPanel(new QFrame(this))
    , PaintBox(new QWidget(PaintPanel))
{
    setObjectName(QStringLiteral("PicturePanel"));
    PictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    PictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    PreviewButton->setObjectName(QStringLiteral("PreviewButton"));
    initSetupResources();
    PreviewButton->setIcon(QIcon(QPixmap(QStringLiteral(":/setup/PREVIEWGLYPH"))));
    PreviewButton->setIconSize(QSize(16, 16));
    PreviewButton->setToolTip(QStringLiteral("Prévisualiser"));
    PreviewButton->setFocusPolicy(Qt::NoFocus);
    PreviewButton->setEnabled(false);
    connect(PreviewButton, &QToolButton::clicked, this, &TPicturePanel::ShowPreview);

    // A raised inner and a lowered outer bevel: Qt's sunken box.
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    PaintPanel->setLineWidth(1);

    PaintBox->setObjectName(QStringLiteral("PaintBox"));
    PaintBox->installEventFilter(this);

    PreviewButton->raise();
}

void TPicturePanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int inner = width() - 2 * kBorder;
    PictureLabel->setGeometry(kBorder, kBorder, inner, kCaptionHeight);
    PaintPanel->setGeometry(
        kBorder, kBorder + kCaptionHeight, inner, height() - 2 * kBorder - kCaptionHeight);
    // The button sits in the caption line's right end, 2 pixels in from the inner edge: with a
    // 168-pixel panel, inner is 156 and x is 6 + 156 - 25 = 137.
    PreviewButton->setGeometry(kBorder + inner - 2 - 23, kBorder + 1, 23, 22);
    // Must follow the frame's geometry above, since its contents rect depends on it; the bevel
    // stays outside the drawing area.
    PaintBox->setGeometry(PaintPanel->contentsRect());
}

void TPicturePanel::SelectionChanged(const QString& path)
{
    PicturePtr loaded;
    // A path that does not exist loads nothing and falls to the empty branch below.
    if (FileExists(path)) {
        try {
            // A damaged JPEG counts as no picture here rather than failing
            // in a repaint. Shown upright, as a new secret would show it.
            loaded = LoadShowablePicture(path, kOrientationFromFile);
        } catch (const std::exception&) {
            loaded.reset();
        }
    }
    if (loaded) {
        m_picture = std::move(loaded);
        const QSize size = m_picture->naturalSize();
        // A 640 x 480 picture gives " (640x480)".
        PictureLabel->setText(QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height()));
        PreviewButton->setEnabled(true);
    } else {
        m_picture.reset();
        PictureLabel->setText(QStringLiteral("Image :"));
        PreviewButton->setEnabled(false);
    }
    PaintBox->update();
}

void TPicturePanel::ClearPicture()
{
    m_picture.reset();
    PaintBox->update();
}

void TPicturePanel::ShowPreview()
{
    // An empty picture goes as null, so the window takes its default size.
    TPreviewForm form(isEmpty(m_picture) ? PicturePtr() : m_picture, window());
    ExecModal(form);
}

bool TPicturePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == PaintBox) {
        if (event->type() == QEvent::Paint) {
            paintPreview();
            // Returning true keeps PaintBox's own paint handling from running.
            return true;
        }
        if (event->type() == QEvent::MouseButtonDblClick) {
            ShowPreview();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TPicturePanel::paintPreview()
{
    QPainter painter(PaintBox);
    if (isEmpty(m_picture)) {
        const QString text = QStringLiteral("(vide)");
        const QFontMetrics metrics(PaintBox->font());
        const QPoint origin
            = CentredTextOrigin(QSize(metrics.horizontalAdvance(text), metrics.height()), PaintBox->size());
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(PaintBox->palette().color(QPalette::Window));
        // drawText takes a baseline, hence the ascent; the opaque mode fills behind the text with
        // the window colour.
        painter.drawText(origin.x(), origin.y() + metrics.ascent(), text);
        return;
    }
    // A 300 x 200 picture in a 150 x 300 area: the ratios are 0.5 and 1.5, the smaller gives 150 x
    // 100 at the top-left corner.
    m_picture->draw(painter, PreviewRect(m_picture->naturalSize(), PaintBox->size()));
}
