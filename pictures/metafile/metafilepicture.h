#pragma once

#include <QImage>
#include <variant>

#include "pictures/metafile/dib.h"
#include "pictures/metafile/emfplayer.h"
#include "pictures/metafile/wmfplayer.h"
#include "pictures/picture.h"

// A checked WMF or EMF. It is played once for each size it is shown at,
// into an image that later paints draw, as bitmaps and JPEG pictures keep
// theirs: a repaint costs a copy, whatever the file holds. A metafile whose
// drawing combines its colours with those beneath (readsDestination) is
// played onto the painter at each draw instead, over what the painter holds.
class MetafilePicture : public Picture {
public:
    MetafilePicture(std::variant<EmfPlayer, WmfPlayer> player, bool readsDestination);

    QSize naturalSize() const override;
    void draw(QPainter& painter, const QRect& target) const override;

private:
    void play(QPainter& painter, const QRectF& target) const;

    std::variant<EmfPlayer, WmfPlayer> m_player;
    bool m_readsDestination;
    mutable DibCache m_bitmaps;
    mutable QImage m_shown; // the last play, at the size shown
};
