#pragma once

#include <QString>

#include "pictures/picture.h"

// The picture files the click secret shows: what may be read, and how.

// Loads the picture file at path, its format chosen by the extension alone
// (any case), turned as orientation says (as for LoadPicture). The file is
// opened read-only and not held open afterwards; anything but a regular
// file of at most 256 MiB cannot be opened. Throws PictureError. The caller
// checks that the file exists first.
PicturePtr LoadPictureFile(const QString& path, int orientation = kOrientationAsStored);

// Loads a picture file and draws it once, small, so that a picture decoded
// only when first drawn (a JPEG) fails here rather than later on the
// screen. Throws PictureError.
PicturePtr LoadShowablePicture(const QString& path, int orientation = kOrientationAsStored);
