/*
 * Asks for a CSV file name, either through the installed test handler or through a Qt file dialog
 * run by ExecModal, so that termination or the lock make it answer nothing.
 */
#include "shell/filedialog.h"

#include <QFileDialog>

#include "shell/termination.h"

namespace {

FileDialogSeam& fileDialogSeam()
{
    static FileDialogSeam seam;
    return seam;
}

} // namespace

void setFileDialogSeamForTesting(FileDialogSeam seam)
{
    fileDialogSeam() = std::move(seam);
}

std::optional<QString> AskCsvFileName(QWidget* owner, FileDialogMode mode, const QString& title)
{
    if (fileDialogSeam())
        return fileDialogSeam()(mode, title);

    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("CsvFileDialog"));
    // Qt's widget dialog rather than the platform's, so it is a QDialog that ExecModal tracks.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(
        { QStringLiteral("Fichiers CSV (*.csv)"), QStringLiteral("Tous les fichiers (*)") });
    if (mode == FileDialogMode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QStringLiteral("csv"));
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Cancel, an empty selection and a forced Rejected all give nullopt.
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}
