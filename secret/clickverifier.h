#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "vault/secretstore.h"

// Decides, when the click-secret screen closes in "verif" mode, whether the
// clicks made on the picture shown at `shown` (its natural size `natural`)
// open the secret. Asked once per showing, with every click: nothing ever
// tells which click was wrong.
using ClickVerifier = std::function<bool(const std::vector<QPoint>& clicks, QSize shown, QSize natural)>;

// The secret stored in the scrambled vault file at iniPath, read when asked.
ClickVerifier StoredSecretVerifier(const QString& iniPath);

// A secret recorded in this showing of the setup dialog, not stored yet.
ClickVerifier RecordedSecretVerifier(RecordedClicks recorded);
