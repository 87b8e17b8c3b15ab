#include "pictures/metafile/metafilepicture.h"

#include <QPainter>

#include "pictures/imagememorypool.h"
#include "pictures/picturedrawing.h"

namespace {

// Beyond this many pixels (a 64-megapixel target), the picture is played
// onto the painter rather than kept.
constexpr qint64 kMaxKeptPixels = qint64(1) << 26;

} // namespace

MetafilePicture::MetafilePicture(std::variant<EmfPlayer, WmfPlayer> player, bool readsDestination)
    : m_player(std::move(player))
    , m_readsDestination(readsDestination)
{
}

QSize MetafilePicture::naturalSize() const
{
    return std::visit([](const auto& player) { return player.naturalSize(); }, m_player);
}

void MetafilePicture::play(QPainter& painter, const QRectF& target) const
{
    std::visit([&](const auto& player) { player.render(&painter, target, &m_bitmaps); }, m_player);
}

void MetafilePicture::draw(QPainter& painter, const QRect& target) const
{
    if (target.isEmpty())
        return;
    const QSize size = DeviceSize(painter, target);
    if (!m_readsDestination && qint64(size.width()) * size.height() <= kMaxKeptPixels) {
        if (m_shown.size() != size) {
            m_shown = QImage(); // free the old play before making the new one
            // Memory already paged in: a fresh screenful costs more to map
            // than to draw most metafiles.
            QImage image = ImageMemoryPool::take(size);
            if (!image.isNull() && image.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied)) {
                image.fill(Qt::transparent);
                QPainter onImage(&image);
                play(onImage, QRectF(QPointF(0, 0), QSizeF(size)));
                onImage.end();
                m_shown = std::move(image);
            }
        }
        if (!m_shown.isNull()) {
            DrawImageInto(painter, target, m_shown);
            return;
        }
    }
    play(painter, QRectF(target));
}
