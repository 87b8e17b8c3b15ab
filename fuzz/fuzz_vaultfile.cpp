// An arbitrary file in place of the vault: the access gate's reads, the
// stored click secret's reads and LoadTable must neither crash nor run
// away, whatever the file holds.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/filesystem.h"
#include "base/kaldrinoerror.h"
#include "fuzztempfile.h"
#include "vault/inifile.h"
#include "vault/secretstore.h"
#include "vault/tablestore.h"
#include "vault/vaultlayout.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The grid as table persistence sees it.
class Table : public TableAccess {
public:
    int rowCount() const override { return int(m_cells.size()); }
    void setRowCount(int rows) override { m_cells.resize(std::size_t(rows), std::vector<std::string>(2)); }
    int columnCount() const override { return 2; }
    std::string cell(int column, int row) const override { return m_cells.at(row).at(column); }
    void setCell(int column, int row, const std::string& text) override { m_cells.at(row).at(column) = text; }

private:
    std::vector<std::vector<std::string>> m_cells { 2, std::vector<std::string>(2) };
};

// Longest table LoadTable accepts; the window cannot take more.
constexpr int kMaxRows = 1000000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = writeFuzzFile(QString::fromLatin1(vault::kFileName), data, size);
    check(FileExists(path));

    {
        // The gate.
        const TIniFile ini(path);
        const std::string picture = ini.ReadEntry(vault::kConfigSection, vault::kImageKey);
        check(picture.size() <= 2047);
        (void)ini.SectionHasKeys(vault::SecretSection());

        // A verification of three clicks reads the stored secret so far.
        const StoredClicks stored = ReadClickSecret(ini, 3);
        check(stored.points.size() <= 3);
        check(!stored.shownSize || (stored.shownSize->width() > 0 && stored.shownSize->height() > 0));
    }

    // The table: loaded whole, or as far as it decodes; never more rows
    // than the bound.
    Table table;
    try {
        LoadTable(path, table);
    } catch (const ConversionError&) {
    }
    check(table.rowCount() >= 2 && table.rowCount() <= kMaxRows);
    return 0;
}
