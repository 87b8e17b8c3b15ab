#include "pictures/metafile/metafile.h"

#include "pictures/metafile/bytereader.h"
#include "pictures/metafile/metafilepicture.h"

PicturePtr LoadMetafile(const QByteArray& bytes)
{
    // The contents decide the kind, whichever extension named the file.
    // Playing the records once without a painter checks every one of them
    // before the picture is first drawn.
    if (EmfPlayer::recognises(bytes)) {
        EmfPlayer emf(bytes);
        const MetafileCheck check = emf.check();
        return std::make_shared<MetafilePicture>(std::move(emf), check.readsDestination);
    }
    if (WmfPlayer::recognises(bytes)) {
        WmfPlayer wmf(bytes);
        const MetafileCheck check = wmf.check();
        if (wmf.needsMeasuredWindow())
            wmf.setMeasuredWindow(check.bounds);
        return std::make_shared<MetafilePicture>(std::move(wmf), check.readsDestination);
    }
    throwBadMetafile();
}
