#include "window/refresh.h"

#include <string>

namespace vessmark {

SteamId64 CurrentSteamId64 = 0;

void UpdateIdentifiers(TIdentityView& view,
                       const std::function<AccountNumber()>& read_active_user) {
    // The read comes first: if it throws, nothing on screen has changed.
    const AccountNumber account = read_active_user();
    // No one signed in: the first three fields say so. The X:Y field, the link and
    // CurrentSteamId64 keep the last account on purpose, so the link still opens it.
    if (account == 0) {
        view.SetFieldText(IdentityField::Uidx32, kSteamNotRunning);
        view.SetFieldText(IdentityField::Uidx64, kSteamNotRunning);
        view.SetFieldText(IdentityField::Guid, kSteamNotRunning);
        return;
    }

    view.SetFieldText(IdentityField::Uidx32, AccountNumberText(account));
    CurrentSteamId64 = SteamId64Of(account);
    view.SetFieldText(IdentityField::Uidx64, Int64ToText(CurrentSteamId64));
    view.SetFieldText(IdentityField::Guid, GuidFromSteamId64(Int64ToText(CurrentSteamId64)));
    view.SetFieldText(IdentityField::SteamId, SteamIdText(CurrentSteamId64));
    const std::string address = ProfileAddress(CurrentSteamId64);
    view.SetLinkHint(address);
    view.SetLinkCaption(std::string(kProfileCaptionPrefix) + address);
    view.ShowLink();
}

}  // namespace vessmark
