// The man page after its EXIT STATUS: ENVIRONMENT, FILES, EXAMPLES and LICENSE.
// Kept as written by hand; --generate man writes the sections made from the tables
// (OPTIONS, FIELDS, EXIT STATUS) between this file's text and its neighbour's.
// clang-format off

#include "idtool/generate.h"

namespace vessmark::manual {

// In pieces, each under the longest literal every compiler takes.
extern const std::string_view kFilesAndExamples =
R"roff(.SH ENVIRONMENT
.TP
.B HOME
on Linux, where Steam's files are looked for
.SH FILES
On Windows:
.TP
.B HKCU\eSOFTWARE\eValve\eSteam\eActiveProcess\eActiveUser
the signed-in account's number, a REG_DWORD, 0 when nobody is signed in
.RB ( \-\-active )
.TP
.B HKCU\eSOFTWARE\eValve\eSteam\fR, value \fBSteamPath
Steam's folder
.RB ( \-\-local ,
unless
.B \-\-steam\-dir
names it)
.PP
On Linux, for
.BR \-\-active ,
each of these that is found:
.TP
.B ~/.steam/registry.vdf
the native package's
.TQ
.B ~/.var/app/com.valvesoftware.Steam/.steam/registry.vdf
the Flatpak package's
.TQ
.B ~/snap/steam/common/.steam/registry.vdf
the Snap package's
.PP
in which the account is
Registry/HKCU/Software/Valve/Steam/ActiveProcess/ActiveUser.
Every registry.vdf found is read: one that says nobody is signed in does
not hide one that names an account, and where two name different accounts,
the one written last holds.
One that cannot be read or understood, such as a copy left half-written,
is skipped and hides nothing either; when no file names an account, each
one skipped is named, with why.
For
.BR \-\-local ,
Steam's folder is the first folder found of:
.TP
.B ~/.steam/steam
.TQ
.B ~/.local/share/Steam
the native package's, in its two places
.TQ
.B ~/.var/app/com.valvesoftware.Steam/.local/share/Steam
the Flatpak package's
.TQ
.B ~/snap/steam/common/.local/share/Steam
the Snap package's
.PP
On either system:
.TP
.B config/loginusers.vdf
in Steam's folder: the accounts that have signed in
.RB ( \-\-local )
.SH EXAMPLES
One id, every form as a table (the window's four fields first), and a group:
.PP
.RS
.nf
vessmark-id https://steamcommunity.com/profiles/76561197972494985/
vessmark-id https://steamcommunity.com/gid/103582791429521412
.fi
.RE
.PP
The group's table:
.PP
.RS
.nf
UIDx32       4
UIDx64       103582791429521412
Steam3:      [g:1:4]
Group:       http://steamcommunity.com/gid/103582791429521412/
Type:        clan
Universe:    public
Instance:    0
.fi
.RE
.PP
A game server, as JSON:
.PP
.RS
.nf
$ vessmark-id \-\-json \(aq[G:1:5]\(aq
{"input":"[G:1:5]","account":5,"id64":"85568392920039429",
"steam3":"[G:1:5]","type":"game server","universe":"public",
"instance":0}
.fi
.RE
.PP
(one line, broken here to fit).
A ban list, one GUID per input line:
.PP
.RS
.nf
vessmark-id \-\-field guid < players.txt > guids.txt
.fi
.RE
.PP
With this
.IR players.txt :
.PP
.RS
.nf
# players.txt: banned on 2026\-12\-01
76561197972494985
https://s.team/p/qpn\-pmn
12229257  # a comment after an id makes the line wrong

# from the forum
STEAM_0:1:6114628
.fi
.RE
.PP
.B vessmark-id \-\-field account < players.txt
writes, line for line, an empty line, 12229257 twice, three empty lines
and 12229257; and on standard error
.PP
.RS
.nf
vessmark-id: line 4: \(aq12229257  # a comment after an id
makes the line wrong\(aq is not a Steam account id: unexpected
text after the number
.fi
.RE
.PP
(one line), with exit status 1.
JSON Lines, the default for standard input, for the lines qpn\-pmn, tv
and an empty one:
.PP
.RS
.nf
{"input":"qpn\-pmn","account":12229257,"id64":"76561197972494985",
"guid":"8d3cb34e5ac9dc18d1971fa3378d3c0c","steamid":"1:6114628",
"profile":"http://steamcommunity.com/profiles/76561197972494985/",
"steam2":"STEAM_0:1:6114628","steam3":"[U:1:12229257]",
"invite":"qpn\-pmn","friend":"ALQF4\-BYCA","type":"individual",
"universe":"public","instance":1}
{"input":"tv","error":"a bare invite code has four or more letters
with a dash in the middle, as Steam shows it (qpn\-pmn); give a
shorter or undashed code as a link, https://s.team/p/CODE"}
null
.fi
.RE
.PP
(three lines, the first two broken here to fit).
A list of profile addresses to GUIDs, each name asked once however often it
occurs:
.PP
.RS
.nf
vessmark-id \-\-resolve \-\-field guid < profiles.txt > guids.txt
.fi
.RE
.PP
The account signed in to Steam on this computer, as JSON:
.PP
.RS
.nf
vessmark-id \-\-active \-\-json
.fi
.RE
.PP
Every account that has signed in to Steam here, the most recent first (made-up
accounts; the second one's name holds a terminal's control sequence, shown
escaped):
.PP
.RS
.nf
$ vessmark-id \-\-local
Persona:     Wolf
Most recent: yes
Last login:  2025\-12\-15T10:00:00Z
UIDx32       8983980
UIDx64       76561197969249708
GUID:        b8253cced829783eb6d3b539c778e41a
Steam ID:    0:4491990
Profile:     http://steamcommunity.com/profiles/76561197969249708/
Steam2:      STEAM_0:0:4491990
Steam3:      [U:1:8983980]
Invite code: mnc\-hpr
Invite link: https://s.team/p/mnc\-hpr
Friend code: SCVL3\-BSCA
Type:        individual
Universe:    public
Instance:    1

Persona:     \ee]0;pwned\ex07 "Ace"
Most recent: no
Last login:  2024\-12\-10T10:00:00Z
UIDx32       12229257
UIDx64       76561197972494985
GUID:        8d3cb34e5ac9dc18d1971fa3378d3c0c
Steam ID:    1:6114628
Profile:     http://steamcommunity.com/profiles/76561197972494985/
Steam2:      STEAM_0:1:6114628
Steam3:      [U:1:12229257]
Invite code: qpn\-pmn
Invite link: https://s.team/p/qpn\-pmn
Friend code: ALQF4\-BYCA
Type:        individual
Universe:    public
Instance:    1
$ vessmark-id \-\-local \-\-field persona
Wolf
\ee]0;pwned\ex07 "Ace"
$ vessmark-id \-\-local \-\-show\-login \-\-field login
wolf_main
ace_alt
$ vessmark-id \-\-local \-\-json \-\-show\-login \-\-steam2\-prefix 1
{"account":8983980,"id64":"76561197969249708",
"guid":"b8253cced829783eb6d3b539c778e41a","steamid":"0:4491990",
"profile":"http://steamcommunity.com/profiles/76561197969249708/",
"steam2":"STEAM_1:0:4491990","steam3":"[U:1:8983980]",
"invite":"mnc\-hpr","friend":"SCVL3\-BSCA","type":"individual",
"universe":"public","instance":1,"persona":"Wolf",
"most_recent":true,"last_login":"2025\-12\-15T10:00:00Z",
"login":"wolf_main"}
{"account":12229257,"id64":"76561197972494985",
"guid":"8d3cb34e5ac9dc18d1971fa3378d3c0c","steamid":"1:6114628",
"profile":"http://steamcommunity.com/profiles/76561197972494985/",
"steam2":"STEAM_1:1:6114628","steam3":"[U:1:12229257]",
"invite":"qpn\-pmn","friend":"ALQF4\-BYCA","type":"individual",
"universe":"public","instance":1,
"persona":"\eu001b]0;pwned\eu0007 \e"Ace\e"","most_recent":false,
"last_login":"2024\-12\-10T10:00:00Z","login":"ace_alt"}
.fi
.RE
.PP
(two lines, broken here to fit).
Another Steam folder, its accounts' SteamID64s:
.PP
.RS
.nf
vessmark-id \-\-local \-\-steam\-dir /mnt/old\-disk/Steam \-\-field id64
.fi
.RE
.SH LICENSE
MIT.
)roff";

}  // namespace vessmark::manual
