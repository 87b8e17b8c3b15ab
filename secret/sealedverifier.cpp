/*
 * Builds the verifier for an encrypted vault. It maps each click into the recorded picture's
 * pixels and tries to unwrap the vault with the mapped points.
 */
#include "secret/sealedverifier.h"

#include "secret/clicksecret.h"
#include "vault/sealedvault.h"
#include "vault/secretclicks.h"

ClickVerifier SealedSecretVerifier(
    SealedHeader header, std::function<void(std::shared_ptr<SealedVault>)> opened)
{
    const int orientation = header.clicks.orientation;
    auto decide = [header = std::move(header), opened = std::move(opened)](
                      const std::vector<QPoint>& clicks, QSize shown, QSize) {
        // A wrong number of clicks fails before the costly key derivation is run.
        if (clicks.size() != header.clicks.offsets.size())
            return false;
        SecretClicks recorded;
        for (const QPoint& click : clicks)
            recorded.append(ClickInRecordedPicture(click, shown, header.clicks.recordedSize));
        std::optional<SealedVault> vault = SealedVault::unlockWithClicks(header, recorded.points());
        if (!vault)
            return false;
        // Only a successful unlock reaches opened, which receives the vault in shared ownership.
        opened(std::make_shared<SealedVault>(std::move(*vault)));
        return true;
    };
    return ClickVerifier(std::move(decide), orientation);
}
