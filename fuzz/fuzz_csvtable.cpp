// The CSV reader over arbitrary bytes: it reads or refuses with its French
// message, never anything else, and whatever it reads, written back as
// Kaldrino's export, reads back the same.
#include <cstdlib>
#include <vector>

#include "base/kaldrinoerror.h"
#include "vault/csvtable.h"

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CsvImport found;
    try {
        found = ReadCsvEntries(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const KaldrinoError&) {
        return 0;
    }
    PlainTable table { { QStringLiteral("Description"), QStringLiteral("Mot de passe") } };
    for (const CsvEntry& entry : found.entries)
        table.push_back(entry.cells);
    for (const bool encrypted : { false, true }) {
        const ImportPlan plan = PlanImport({}, found.entries, encrypted);
        check(plan.toAdd.size() + std::size_t(plan.duplicates) <= found.entries.size());
    }

    const std::string exported = TableToCsv(table);
    const CsvImport back = ReadCsvEntries(QByteArrayView(exported.data(), qsizetype(exported.size())));
    check(back.kind == CsvKind::Kaldrino && back.entries.size() == found.entries.size());
    for (std::size_t i = 0; i < back.entries.size(); ++i)
        check(back.entries[i].cells == found.entries[i].cells);
    return 0;
}
