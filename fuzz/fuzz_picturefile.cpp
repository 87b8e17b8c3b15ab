// One picture decoder over arbitrary bytes, reached as the program reaches
// it: a file name whose extension picks the format, loaded upright as a new
// picture is (a JPEG file's EXIF block read), then drawn.
#include "fuzzpicture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startGuiApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const PicturePtr picture
            = LoadPicture(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                QStringLiteral("picture." KALDRINO_PICTURE_EXTENSION), kOrientationFromFile);
        drawPicture(*picture);
    } catch (const PictureError&) {
    }
    return 0;
}
