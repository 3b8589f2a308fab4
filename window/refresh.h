#pragma once
// The refresh: read the signed-in account and write everything the window shows.
// Written against a narrow view of the window so it runs without one.

#include <functional>
#include <string_view>

#include "identity/identity.h"

namespace vessmark {

// "запушен" for "запущен" is the program's own wording, shown exactly so; it is not a
// typo to correct.
inline constexpr std::string_view kSteamNotRunning = "Не запушен Steam";
inline constexpr std::string_view kProfileCaptionPrefix = "Профиль: ";

// In the order of the window's LE_UIDx32, LE_UIDx64, LE_GUID and LE_Steam_ID, which
// SetFieldText indexes by it.
enum class IdentityField { Uidx32, Uidx64, Guid, SteamId };

// What the refresh needs of the window, and nothing more. Texts are UTF-8.
class TIdentityView {
  public:
    virtual void SetFieldText(IdentityField field, std::string_view text) = 0;
    virtual void SetLinkHint(std::string_view text) = 0;
    virtual void SetLinkCaption(std::string_view text) = 0;
    virtual void ShowLink() = 0;

  protected:
    ~TIdentityView() = default;
};

// The id of the last account a refresh found; zero until then. The link opens it.
extern SteamId64 CurrentSteamId64;

// Reads the account with read_active_user and fills the view. Whatever the read
// throws leaves the view and CurrentSteamId64 untouched and propagates unchanged.
void UpdateIdentifiers(TIdentityView& view, const std::function<AccountNumber()>& read_active_user);

}  // namespace vessmark
