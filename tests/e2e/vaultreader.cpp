/*
 * Reads and writes vault files for the end-to-end tests through the program's own vault code.
 * readVault opens the file once with TIniFile for the config entries and the secret's numbered
 * values, reloads the table with LoadTable, then parses the raw file again to sort every secret
 * key into known names, decoys or oddities. seedVault writes the config and secret through a
 * TIniFile that is closed before SaveTable adds the table to the same file.
 */
#include "vaultreader.h"

#include <QFile>
#include <QRegularExpression>

#include "base/cp1252.h"
#include "base/kaldrinoerror.h"
#include "base/textconv.h"
#include "memorytable.h"
#include "vault/encryptdecrypt.h"
#include "vault/inifile.h"
#include "vault/profilefile.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"

namespace {

// Looks the entry up under the encrypted form of its plain name; an absent or empty value, or one
// whose decrypted text is no integer, gives nullopt.
std::optional<int> storedNumber(const TIniFile& ini, const std::string& plainKey)
{
    const std::string value = ini.ReadEntry(vault::SecretSection(), EncryptText(plainKey));
    std::int32_t number = 0;
    if (value.empty() || !TryTextToInt(DecryptText(value), number))
        return std::nullopt;
    return number;
}

// Only 1 to 20 bytes, each from 1 to 26, pass; an empty text fails.
bool isDecoyText(const std::string& text)
{
    if (text.empty() || text.size() > 20)
        return false;
    for (const unsigned char c : text) {
        if (c < 1 || c > 26)
            return false;
    }
    return true;
}

void classifySecretKeys(const QString& iniPath, VaultContents& contents)
{
    QFile file(iniPath);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const ProfileFile profile = ProfileFile::parse(file.readAll().toStdString());
    static const QRegularExpression realKey(
        QStringLiteral(R"(^(lignes|nb|c[01]l\d+|[xy]\d+|largeur|hauteur|sens)$)"));
    for (const std::string& key : profile.keys(vault::SecretSection())) {
        try {
            const std::string plain = DecryptText(key);
            // Decoy keys are bare decimal numbers ("x1" would read as hex).
            std::int32_t number = 0;
            // Only bare decimal digits go to TryTextToInt, so a name such as "c0l1" falls through
            // to the realKey check.
            const bool digits = !plain.empty() && plain.find_first_not_of("0123456789") == std::string::npos;
            if (digits && TryTextToInt(plain, number)) {
                const std::string value = DecryptText(profile.read(vault::SecretSection(), key));
                // A decoy counts only when its number lies in 1..1000 and its value passes
                // isDecoyText; otherwise its number and value size are recorded as an oddity.
                if (number >= 1 && number <= 1000 && isDecoyText(value))
                    ++contents.decoys;
                else
                    contents.oddities.append(
                        QStringLiteral("decoy %1 with a value of %2 bytes").arg(number).arg(value.size()));
            } else if (!realKey.match(fromCp1252(plain)).hasMatch()) {
                // Any other key must be one of the known names, such as "x2", "c1l3" or "largeur";
                // anything else is listed by its decoded text.
                contents.oddities.append(QStringLiteral("key \"%1\"").arg(fromCp1252(plain)));
            }
        } catch (const ConversionError& error) {
            // A ConversionError while decoding one key is recorded and the loop goes on to the
            // next key.
            contents.oddities.append(QString::fromUtf8(error.what()));
        }
    }
}

} // namespace

VaultContents readVault(const QString& iniPath)
{
    VaultContents contents;
    {
        // Scoped so this TIniFile is gone before LoadTable and the raw parse read the same file.
        const TIniFile ini(iniPath);
        contents.image = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kImageKey));
        contents.pictureFolder = fromCp1252(ini.ReadEntry(vault::kConfigSection, vault::kPictureFolderKey));
        contents.hasSecret = ini.SectionHasKeys(vault::SecretSection());
        contents.clickCount = storedNumber(ini, "nb");
        // With no "nb" the loop runs zero times; a missing coordinate reads as -1, so "nb" of 4
        // with "y3" absent gives a third click of (x3, -1).
        for (int n = 1; n <= contents.clickCount.value_or(0); ++n) {
            contents.clicks.emplace_back(storedNumber(ini, "x" + std::to_string(n)).value_or(-1),
                storedNumber(ini, "y" + std::to_string(n)).value_or(-1));
        }
        const std::optional<int> width = storedNumber(ini, "largeur");
        const std::optional<int> height = storedNumber(ini, "hauteur");
        // Set when either dimension is stored, the missing one as -1.
        if (width || height)
            contents.recordedSize = QSize(width.value_or(-1), height.value_or(-1));
        contents.orientation = storedNumber(ini, "sens");
    }

    // Empty unless the file holds a table.
    MemoryTable table(MemoryTable::Rows {});
    LoadTable(iniPath, table);
    for (const auto& [description, password] : table.rows())
        contents.table.emplace_back(fromCp1252(description), fromCp1252(password));

    classifySecretKeys(iniPath, contents);
    return contents;
}

void seedVault(const QString& iniPath, const QString& image, const QString& pictureFolder,
    const std::vector<QPoint>& clicks, const std::vector<Entry>& entries)
{
    {
        TIniFile ini(iniPath);
        ini.WriteEntry(vault::kConfigSection, vault::kPictureFolderKey, toCp1252(pictureFolder));
        ini.WriteEntry(vault::kConfigSection, vault::kImageKey, toCp1252(image));
        const std::string& section = vault::SecretSection();
        // The count is written even for no clicks, as "nb" of 0.
        ini.WriteEntry(section, EncryptText("nb"), EncryptText(IntToText(std::int64_t(clicks.size()))));
        for (std::size_t i = 0; i < clicks.size(); ++i) {
            // Ranks start at 1, matching the numbering readVault reads back.
            const std::string rank = std::to_string(i + 1);
            ini.WriteEntry(section, EncryptText("x" + rank), EncryptText(IntToText(clicks[i].x())));
            ini.WriteEntry(section, EncryptText("y" + rank), EncryptText(IntToText(clicks[i].y())));
        }
        // Flushed here, inside the block, before SaveTable rewrites the file.
        ini.UpdateFile();
    }

    MemoryTable::Rows stored;
    for (const auto& [description, password] : entries)
        stored.emplace_back(toCp1252(description), toCp1252(password));
    SaveTable(iniPath, MemoryTable::withEntries(stored));
}
