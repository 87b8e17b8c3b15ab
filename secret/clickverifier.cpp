/*
 * Builds ClickVerifiers for a secret kept in the scrambled vault file and for one recorded but not
 * yet stored. Each fixes the picture's orientation when it is built and leaves the comparison of
 * points to ClicksMatch.
 */
#include "secret/clickverifier.h"

#include <memory>

#include "secret/clicksecret.h"
#include "vault/inifile.h"
#include "vault/secretclicks.h"

ClickVerifier StoredSecretVerifier(const QString& iniPath)
{
    const int orientation = ReadClickSecret(TIniFile(iniPath), 0).orientation;
    auto decide = [iniPath](const std::vector<QPoint>& clicks, QSize shown, QSize natural) {
        const TIniFile ini(iniPath);
        // The file is opened again at each decision, so the clicks are judged against the file as
        // it is when the screen closes, not as it was when the verifier was built.
        const StoredClicks stored = ReadClickSecret(ini, clicks.size());
        // A negative stored count, or one different from the number of clicks made, fails before
        // any point is compared.
        if (stored.count < 0 || std::size_t(stored.count) != clicks.size())
            return false;
        return ClicksMatch(clicks, shown, stored.points, PlausibleRecordedSize(stored.shownSize, natural));
    };
    return ClickVerifier(std::move(decide), orientation);
}

ClickVerifier RecordedSecretVerifier(RecordedClicks recorded)
{
    // Shared by the verifier's copies, and wiped with the last of them.
    const std::shared_ptr<RecordedClicks> held(
        new RecordedClicks(std::move(recorded)), [](RecordedClicks* clicks) {
            WipeClicks(clicks->points);
            delete clicks;
        });
    const int orientation = held->orientation;
    auto decide = [held](const std::vector<QPoint>& clicks, QSize shown, QSize) {
        // An empty recorded size counts as none, so the clicks are then compared without any
        // scaling.
        const std::optional<QSize> size
            = held->shownSize.isEmpty() ? std::nullopt : std::optional<QSize>(held->shownSize);
        return ClicksMatch(clicks, shown, held->points, size);
    };
    return ClickVerifier(std::move(decide), orientation);
}
