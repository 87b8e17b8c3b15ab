#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

#include "base/kaldrinoerror.h"

class QPainter;

// A picture that failed to load: "Image bitmap incorrecte", "Image icône
// incorrecte", "Image PNG incorrecte", "MetaFichier incorrect", "Erreur JPEG
// #%d", "Extension de fichier graphique inconnue : .%s ; extensions
// acceptées : ...", "Impossible d'ouvrir le fichier %s".
class PictureError : public KaldrinoError {
public:
    using KaldrinoError::KaldrinoError;
};

// How a picture is turned for showing, in the terms of a photograph's EXIF
// orientation tag: 1 as its pixels are stored, 2 to 8 mirrored or turned by
// quarter turns (6 a quarter turn clockwise, 8 anticlockwise), or
// kOrientationFromFile: as the file's own tag says, upright.
constexpr int kOrientationAsStored = 1;
constexpr int kOrientationFromFile = 0;

// A loaded picture of one of the standard formats (pictures/pictureformats.h).
class Picture {
public:
    virtual ~Picture() = default;

    // Natural size in pixels (metafiles at 96 dpi), as turned for showing.
    virtual QSize naturalSize() const = 0;

    // How it is turned for showing, 1 to 8. Only JPEG files carry a tag;
    // bitmaps, icons and PNG pictures are turned when asked, metafiles never.
    virtual int orientation() const { return kOrientationAsStored; }

    // Draws the picture stretched into target. A picture may decode lazily
    // and keep what it decoded for later paints; a fatal decoding error
    // found here throws PictureError.
    virtual void draw(QPainter& painter, const QRect& target) const = 0;
};

using PicturePtr = std::shared_ptr<Picture>;

// The memory a decoder may take for one picture, whatever its format: a
// large photograph fits, a forged size fails cleanly instead of exhausting
// the machine.
constexpr long kMaxDecoderMemory = 1L << 30;

// Loads a picture from its file's bytes, its format chosen by the
// extension of name alone (any case), as the file's name says what it holds,
// turned as orientation says (a number outside 0 to 8 counts as 1). Reads no
// file: where the bytes come from, and how much of a file may be read, is
// the caller's business. Throws PictureError.
PicturePtr LoadPicture(QByteArray bytes, const QString& name, int orientation = kOrientationAsStored);

// Throws the PictureError LoadPicture gives for a name whose extension is
// no picture format's, so that a caller can refuse such a name unread.
void CheckPictureExtension(const QString& name);
