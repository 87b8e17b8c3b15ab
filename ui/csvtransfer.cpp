/*
 * Moves the grid's two columns to and from CSV files, with the user's questions in between. Export
 * confirms a warning, asks for a path and writes the whole file through
 * replaceFileAtomicallyNoLink. Import asks for a path, reads the file within a size bound, parses
 * it with ReadCsvEntries, lets PlanImport sort the entries against the current grid into
 * duplicates, refused cells and rows to add, checks the row cap, confirms, then appends. Every
 * error goes through refuse as a thrown KaldrinoError for the caller to show. Cancelling any
 * dialog returns quietly without a change.
 */
#include "ui/csvtransfer.h"

#include <QFileInfo>

#include "base/fileio.h"
#include "base/kaldrinoerror.h"
#include "grid/stringgrid.h"
#include "shell/filedialog.h"
#include "shell/messagebox.h"
#include "ui/gridtable.h"
#include "vault/csvtable.h"

namespace {

// 64 << 20 is 67,108,864 bytes, the 64 MiB named in the error message.
constexpr qint64 kMaxImportBytes = qint64(64) << 20;
// A hostile file may list thousands of cells: the box shows the first.
constexpr std::size_t kListedCells = 10;

// Marked noreturn so each call can end a branch: the second refuse in the read check runs only
// when the size test was false.
[[noreturn]] void refuse(const QString& message)
{
    throw KaldrinoError(message.toStdString());
}

QString entryCount(std::size_t count)
{
    // entryCount(1) gives "1 entrée", entryCount(3) gives "3 entrées".
    return QString::number(count) + (count == 1 ? QStringLiteral(" entrée") : QStringLiteral(" entrées"));
}

QString quoted(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    // A path with no file name part, such as one ending in a separator, is shown whole instead.
    return QStringLiteral("« ") + (name.isEmpty() ? path : name) + QStringLiteral(" »");
}

QString unstorableQuestion(const std::vector<ImportPlan::Refused>& refused, bool encrypted)
{
    QString text = encrypted
        ? QStringLiteral("Ces cellules dépassent 4 096 octets et ne peuvent pas être enregistrées :")
        : QStringLiteral("Le tableau n'étant pas chiffré, il ne peut pas garder ces cellules (caractères "
                         "hors de l'alphabet d'Europe occidentale, ou plus de 255 caractères) :");
    // With 13 refused cells, 10 lines are listed and then "... et 3 autres."; column 0 is named as
    // the description, any other as the password.
    for (std::size_t i = 0; i < refused.size() && i < kListedCells; ++i)
        text += QStringLiteral("\rligne %1, %2")
                    .arg(refused[i].record)
                    .arg(refused[i].column == 0 ? QStringLiteral("description")
                                                : QStringLiteral("mot de passe"));
    if (refused.size() > kListedCells)
        text += QStringLiteral("\r... et %1 autres.").arg(refused.size() - kListedCells);
    return text
        + QStringLiteral("\r\rLeurs entrées ne seront pas importées. Voulez-vous importer les autres ?");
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
    // Nothing is written unless the warning got Yes and a path was chosen.
    if (!base::replaceFileAtomicallyNoLink(*path, TableToCsv(GridToPlainTable(grid))))
        refuse(QStringLiteral("Impossible d'écrire dans %1").arg(*path));
}

bool ImportCsvIntoTable(QWidget* owner, StringGrid& grid, bool encrypted)
{
    const std::optional<QString> path
        = AskCsvFileName(owner, FileDialogMode::Open, QStringLiteral("Importer des mots de passe"));
    if (!path)
        return false;

    QByteArray bytes;
    const base::ReadStatus status = base::readRegularFile(*path, bytes, kMaxImportBytes);
    // The size test only tells the too-large case apart; a missing, unreadable or non-regular file
    // gets the generic message.
    if (status != base::ReadStatus::Ok) {
        const QFileInfo info(*path);
        if (info.isFile() && info.size() > kMaxImportBytes)
            refuse(QStringLiteral("%1 ne peut pas être importé : il dépasse 64 Mo.").arg(quoted(*path)));
        refuse(QStringLiteral("%1 ne peut pas être importé : ce n'est pas un fichier ordinaire lisible.")
                   .arg(quoted(*path)));
    }
    CsvImport found;
    try {
        // A parse error is rethrown with the file's name put in front of the parser's message.
        found = ReadCsvEntries(bytes);
    } catch (const KaldrinoError& error) {
        refuse(QStringLiteral("%1 ne peut pas être importé.\r%2")
                   .arg(quoted(*path), QString::fromStdString(error.message())));
    }
    bytes.clear();

    // The check below discounts the header row: a grid of 5 rows with 3 to add compares 4 + 3 = 7
    // with kMaxSealedRows.
    const ImportPlan plan = PlanImport(GridToPlainTable(grid), found.entries, encrypted);
    // Past this the vault would not read its rows back.
    if (std::size_t(grid.rowCount() - 1) + plan.toAdd.size() > kMaxSealedRows)
        refuse(QStringLiteral("%1 ne peut pas être importé : le tableau dépasserait %2 entrées.")
                   .arg(quoted(*path))
                   .arg(kMaxSealedRows));
    // Refused cells need an explicit Yes; No ends the import with the grid untouched.
    if (!plan.refused.empty()
        && MessageDlg(
               unstorableQuestion(plan.refused, encrypted), MsgKind::Warning, MsgButtons::YesNoDefaultNo)
            != MsgResult::Yes)
        return false;

    QString summary
        = QStringLiteral("Entrées trouvées dans %1 : %2.").arg(quoted(*path)).arg(found.entries.size());
    if (plan.duplicates > 0)
        summary += QStringLiteral("\rDéjà dans le tableau, ignorées : %1.").arg(plan.duplicates);
    // Nothing new to add ends with an information box and false, so the caller does not save.
    if (plan.toAdd.empty()) {
        MessageDlg(
            summary + QStringLiteral("\rAucune entrée à ajouter."), MsgKind::Information, MsgButtons::Ok);
        return false;
    }
    summary += QStringLiteral("\r\rAjouter %1 au tableau ?").arg(entryCount(plan.toAdd.size()));
    if (MessageDlg(summary, MsgKind::Confirmation, MsgButtons::YesNo) != MsgResult::Yes)
        return false;

    // New rows go after the last existing row, in the order PlanImport gave, cells[0] as
    // description and cells[1] as password.
    int row = grid.rowCount();
    grid.setRowCount(row + int(plan.toAdd.size()));
    for (const CsvEntry& entry : plan.toAdd) {
        grid.setCell(0, row, entry.cells[0]);
        grid.setCell(1, row, entry.cells[1]);
        ++row;
    }
    return true;
}
