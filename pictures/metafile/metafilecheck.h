#pragma once

#include <QRectF>

// What playing a metafile once without drawing found.
struct MetafileCheck {
    QRectF bounds; // device bounds of what it draws
    // Some drawing combines its colours with those already there (XOR and
    // the like), so the picture cannot be drawn apart from its ground.
    bool readsDestination = false;
};
