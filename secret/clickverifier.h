#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

#include "vault/secretstore.h"

// Decides, when the click-secret screen closes in "verif" mode, whether the
// clicks made on the picture shown at `shown` (its natural size `natural`)
// open the secret. Asked once per showing, with every click: nothing ever
// tells which click was wrong. It also says how the picture is to be turned
// for showing: as it was while the clicks were recorded, or they would land
// elsewhere.
class ClickVerifier {
public:
    using Decision = std::function<bool(const std::vector<QPoint>& clicks, QSize shown, QSize natural)>;

    ClickVerifier() = default;
    ClickVerifier(std::nullptr_t) { }
    ClickVerifier(Decision decide, int orientation)
        : m_decide(std::move(decide))
        , m_orientation(orientation)
    {
    }

    bool operator()(const std::vector<QPoint>& clicks, QSize shown, QSize natural) const
    {
        return m_decide(clicks, shown, natural);
    }
    explicit operator bool() const { return bool(m_decide); }

    // A photograph's EXIF orientation, 1 to 8 (1 as stored).
    int orientation() const { return m_orientation; }

private:
    Decision m_decide;
    int m_orientation = kStoredOrientation;
};

// The secret stored in the scrambled vault file at iniPath: its orientation
// read now, its clicks when asked.
ClickVerifier StoredSecretVerifier(const QString& iniPath);

// A secret recorded in this showing of the setup dialog, not stored yet.
ClickVerifier RecordedSecretVerifier(RecordedClicks recorded);
