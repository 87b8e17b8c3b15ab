#include "secret/clickverifier.h"

#include "secret/clicksecret.h"
#include "vault/inifile.h"

ClickVerifier StoredSecretVerifier(const QString& iniPath)
{
    return [iniPath](const std::vector<QPoint>& clicks, QSize shown, QSize natural) {
        const TIniFile ini(iniPath);
        const StoredClicks stored = ReadClickSecret(ini, clicks.size());
        if (stored.count < 0 || std::size_t(stored.count) != clicks.size())
            return false;
        return ClicksMatch(clicks, shown, stored.points, PlausibleRecordedSize(stored.shownSize, natural));
    };
}

ClickVerifier RecordedSecretVerifier(RecordedClicks recorded)
{
    return [recorded = std::move(recorded)](const std::vector<QPoint>& clicks, QSize shown, QSize) {
        const std::optional<QSize> size
            = recorded.shownSize.isEmpty() ? std::nullopt : std::optional<QSize>(recorded.shownSize);
        return ClicksMatch(clicks, shown, recorded.points, size);
    };
}
