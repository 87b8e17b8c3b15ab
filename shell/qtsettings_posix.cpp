#include "shell/qtsettings.h"

#include <QSettings>

void DiscardQtSettings()
{
    // The user scope is sent to a folder in which no file can be made, not
    // even by root: reads find nothing there, and writes fail without a
    // trace. Qt's own settings then last as long as the run.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : { QSettings::NativeFormat, QSettings::IniFormat })
        QSettings::setPath(format, QSettings::UserScope, nowhere);
}
