#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace base {

// The temporary file that a replacement of the file `name` writes first, in
// the same folder, is named `name` + ".~" + seven base-36 digits (lower
// case) of a random number. The tilde sets it apart from the names people
// give their own copies ("kaldrino.ini.old", "kaldrino.ini.2024"), so that
// one left behind by a stopped run can be told apart and removed.
QByteArray temporaryNameFor(const QByteArray& name, quint32 random);

// The name of the file that a temporary file of this name was to replace;
// empty when the name is not a temporary file's.
QString replacedByTemporary(const QString& temporaryName);

} // namespace base
