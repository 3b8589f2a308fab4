#include "window/refresh.h"

#include <string>

namespace vessmark {

SteamId64 CurrentSteamId64 = 0;

void UpdateIdentifiers(TIdentityView& view,
                       const std::function<AccountNumber()>& read_active_user) {
    // The read comes first: if it throws, nothing on screen has changed.
    const AccountNumber account = read_active_user();
    if (account == 0) {
        view.SetFieldText(TIdentityField::UIDx32, kSteamNotRunning);
        view.SetFieldText(TIdentityField::UIDx64, kSteamNotRunning);
        view.SetFieldText(TIdentityField::GUID, kSteamNotRunning);
        return;
    }

    view.SetFieldText(TIdentityField::UIDx32, AccountNumberText(account));
    CurrentSteamId64 = SteamId64Of(account);
    view.SetFieldText(TIdentityField::UIDx64, Int64ToText(CurrentSteamId64));
    view.SetFieldText(TIdentityField::GUID, GuidFromSteamId64(Int64ToText(CurrentSteamId64)));
    view.SetFieldText(TIdentityField::Steam_ID, SteamIdText(CurrentSteamId64));
    const std::string address = ProfileAddress(CurrentSteamId64);
    view.SetLinkHint(address);
    view.SetLinkCaption(std::string(kProfileCaptionPrefix) + address);
    view.ShowLink();
}

}  // namespace vessmark
