#include "ui/csvtransfer.h"

#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "grid/stringgrid.h"
#include "shell/filedialog.h"
#include "shell/messagebox.h"
#include "ui/gridtable.h"
#include "vault/csvtable.h"

namespace {

[[noreturn]] void refuse(const QString& message)
{
    throw KaldrinoError(message.toStdString());
}

} // namespace

void ExportTableToCsv(QWidget* owner, const StringGrid& grid)
{
    const QString warning
        = QStringLiteral("Le fichier exporté contiendra tous vos mots de passe en clair : il ne "
                         "sera pas protégé.")
        + QStringLiteral("\r") + QStringLiteral("Supprimez-le dès que vous n'en avez plus besoin.")
        + QStringLiteral("\r\r") + QStringLiteral("Voulez-vous exporter le tableau ?");
    if (MessageDlg(warning, MsgKind::Warning, MsgButtons::YesNoDefaultNo) != MsgResult::Yes)
        return;
    const std::optional<QString> path
        = AskCsvFileName(owner, FileDialogMode::Save, QStringLiteral("Exporter le tableau"));
    if (!path)
        return;
    if (!base::replaceFileAtomicallyNoLink(*path, TableToCsv(GridToPlainTable(grid))))
        refuse(QStringLiteral("Impossible d'écrire dans %1").arg(*path));
}
