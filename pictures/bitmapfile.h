#pragma once

#include <QByteArray>
#include <QImage>

// Bitmap files that Qt's reader refuses or draws in the wrong colours, read
// here instead: headers of sizes it does not know (52 and 56 bytes, OS/2's
// shortened ones), alpha bit fields, 2-bit pixels, OS/2's run-length 24-bit
// pixels, and channels of other than 8 bits (Qt's reader darkens narrower
// ones and garbles wider ones). Every other bitmap stays with Qt's reader.

// Whether file, a whole bitmap file, is one of them.
bool NeedsOwnBitmapReader(const QByteArray& file);

// Decodes any bitmap file but those in JPEG, PNG or Huffman encoding into a
// 32-bit image (with its transparency where its pixels have some); a null
// image when the file is not a valid bitmap or does not hold the pixels its
// header declares, or when it would take more than kMaxDecoderMemory.
QImage DecodeBitmapFile(const QByteArray& file);
