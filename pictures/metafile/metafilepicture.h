#pragma once

#include <variant>

#include "pictures/metafile/dib.h"
#include "pictures/metafile/emfplayer.h"
#include "pictures/metafile/wmfplayer.h"
#include "pictures/picture.h"

// A checked WMF or EMF, played onto the painter at each draw.
class MetafilePicture : public Picture {
public:
    explicit MetafilePicture(std::variant<EmfPlayer, WmfPlayer> player);

    QSize naturalSize() const override;
    void draw(QPainter& painter, const QRect& target) const override;

private:
    std::variant<EmfPlayer, WmfPlayer> m_player;
    mutable DibCache m_bitmaps;
};
