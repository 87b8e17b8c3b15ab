#pragma once

#include <QByteArray>

#include "pictures/picture.h"

// Reads a Windows metafile (placeable or standard WMF) or an enhanced
// metafile (EMF), whichever the bytes are. The whole record stream is
// validated before anything is drawn. Throws PictureError
// "MetaFichier incorrect", or "MetaFichier EMF+ non pris en charge" for an
// EMF that draws through EMF+ records alone.
PicturePtr LoadMetafile(const QByteArray& bytes);
