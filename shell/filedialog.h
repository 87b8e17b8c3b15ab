#pragma once

#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Qt's own file dialog for a CSV file, shown modally over owner: to open
// an existing file, or to name one to write (".csv" added to a name
// without a suffix; Qt asks before an existing file is replaced).
enum class FileDialogMode { Open, Save };

// The full path chosen, or nothing when the dialog was left otherwise.
std::optional<QString> AskCsvFileName(QWidget* owner, FileDialogMode mode, const QString& title);

// Test seam: while a handler is installed, no dialog shows; the handler
// answers for it.
using FileDialogSeam = std::function<std::optional<QString>(FileDialogMode mode, const QString& title)>;
void setFileDialogSeamForTesting(FileDialogSeam seam);
