// The man page before its OPTIONS: NAME, SYNOPSIS and DESCRIPTION (forms, kinds, input and
// output, CSV, profile names, the accounts on this computer).
// Kept as written by hand; --generate man writes the sections made from the tables
// (OPTIONS, FIELDS, EXIT STATUS) between this file's text and its neighbour's.
// clang-format off

#include "idtool/generate.h"

namespace vessmark::manual {

// In pieces, each under the longest literal every compiler takes.
extern const std::string_view kProse =
R"roff(.SH NAME
vessmark-id \- convert a Steam account id between its written forms
.SH SYNOPSIS
.B vessmark-id
.RI [ options ]
.IR id ...
.br
.B vessmark-id
.RI [ options ]
.RI < file
.br
.B vessmark-id \-\-find\-guids
.RB [ \-\-jobs
.IR n ]
.RI [ options ]
.RI [ guid ...]
.br
.B vessmark-id \-\-active
.RI [ options ]
.br
.B vessmark-id \-\-local
.RB [ \-\-steam\-dir
.IR dir ]
.RB [ \-\-show\-login
.RB [ "\-\-field login" ]]
.RI [ options ]
.br
.B vessmark-id \-\-generate
.I kind
.SH DESCRIPTION
.B vessmark-id
reads a Steam account id in any common form and writes all the others:
the 32-bit account number, the 64-bit id (SteamID64), the GUID (32 hex
digits: MD5 of "BE" and the 64-bit id's eight bytes, least significant
first), the short X:Y text, the profile address, STEAM_X:Y:Z, [U:1:N], the
invite code and the friend code.
It uses the network only when told to, to look up profile names
.RB ( \-\-resolve ).
Steam's own files are only read, never written.
.SS Forms read
.TP
.B 12229257
an account number, 1 to 4294967295
.TP
.B 76561197972494985
a SteamID64, of any kind: 103582791429521412 is a group
.TP
.B STEAM_0:1:6114628
Steam2 text (STEAM_1:... too)
.TP
.B 1:6114628
the short X:Y text
.TP
.B [U:1:12229257]
Steam3 text, with a letter for every type:
.B U M G A P C g T L c a
.RB ( L " and " c
for lobby and group chats), and an instance after a fourth colon:
[g:1:4] a clan, [G:1:5] a game server, [A:1:5:7]
.TP
.B https://steamcommunity.com/profiles/76561197972494985
.TQ
.B https://steamcommunity.com/gid/103582791429521412
a profile or group address, with or without https://, with www., with
[U:1:N] or [g:1:N] for the number, a query or more path
.TP
.B qpn\-pmn
an invite code, taken bare only as Steam shows it (four or more letters,
dashed in the middle); any code as its link, https://s.team/p/\fIcode\fR
or https://steamcommunity.com/user/\fIcode\fR, so that no stray word
becomes a player
.TP
.B ALQF4\-BYCA
a friend code
.TP
.B steam:110000100ba9a89
the SteamID64 in hex after steam:, as FiveM and RedM write it: 15 hex
digits, read as the SteamID64 of the same value
.TP
.B zKnFyBXsbj6OjYi10pmF9SS8N8ohab7FeIxOsqKXxK4=
a DayZ id (44 characters, or 43 without the =, in URL-safe Base64 or with
+ and /), with
.B \-\-find\-guids
only
.TP
.B https://steamcommunity.com/id/\fIname\fR
a profile's chosen name, written as the other addresses may be, or as
id/\fIname\fR: it holds no id, and is converted only with
.B \-\-resolve
.PP
Letters may be in either case.
.SS Kinds of id
Besides players it reads every kind of Steam id: groups (clans), game
servers, anonymous game servers, chats, multiseat, pending, content server
and anonymous user ids, in the universes public, beta, internal and dev,
with their instances.
A SteamID64 is taken apart into universe (8 bits), account type (4),
instance (20) and account number (32); the output adds those three parts
.RB ( type ", " universe ", " instance ).
Steam2, X:Y, the GUID, the invite and friend codes and the /profiles/
address exist for individuals only, the /gid/ address for groups only.
A form that cannot carry an id's universe or instance is not written for it,
so that every form written reads back as the same id: X:Y and the invite
and friend codes mean the public universe's desktop instance, Steam2 the
desktop instance of its universe.
A form an id does not have is left out, and asked for with
.B \-\-field
its line is rejected with the reason ("a clan id has no Steam2 form", "an
individual id outside the public universe has no X:Y form", "an individual
id of the web instance has no invite code").
.PP
What no Steam id has is rejected with the part that is wrong named
("universe 5 is not a Steam universe", "an individual id's instance is at
most 4"), never wrapped or cut: a Steam2 Z above 2147483647, an account
number above 4294967295, the unused type 9, text after the id.
.SS Input and output
Ids given as arguments are written as a table (unless
.B \-\-json
or
.B \-\-field
is given), the Vessmark window's four fields first (UIDx32, UIDx64, GUID,
Steam ID), one table per id.
With no id, or with
.B \-
among the ids, it reads standard input: UTF-8 (a byte-order mark is
skipped) or UTF-16 with its mark, as PowerShell's > and Notepad's
"Unicode" write it, with any line ends: LF, CR LF or a lone CR.
Every input line gives exactly one output line, so the output stays aligned
with the input: JSON Lines by default, one value per line
.RB ( \-\-csv :
a row per line under a header row).
A line that is empty, or whose first character is #, gives an empty line
(null in JSON) and is neither converted nor rejected, so a list can carry
comments; a comment after an id makes the line wrong.
.PP
A line that is not an id gives an empty line, or in JSON an object with the
line as read in
.B input
and the reason in
.BR error ;
standard error gets the reason with the line number.
A rejected input is quoted cut to 80 characters, with control and invisible
characters written as escapes (\ee, \ex07, \eu00a0), so a message never
acts on the terminal.
.SS CSV
With
.BR \-\-csv ,
the output is one CSV file, as RFC 4180 has it: a header row naming the
columns (input, each of the
.B FIELDS
from account to instance, error), then one row for each id or input line:
the input as read, every form (empty where the id's kind has none), and
for a rejected line the reason.
An empty or comment line gives a row with its input alone.
Rows end with CR LF on every system, and a cell holding a comma or a quote
is quoted, its quotes doubled.
For the same input this is byte for byte the CSV that vessmark-id.html
downloads.
.PP
A list of ids gathered elsewhere may hold anything, and a spreadsheet runs
a cell that starts with
.BR = ,
.BR + ,
.B \-
or
.B @
as a formula: =HYPERLINK(...) can send the sheet's contents away, and
\-2+3 would show 1.
Such a cell is written with an apostrophe first, which spreadsheets take
as "this is text", and quoted: the line =1+1 gives the field "\(aq=1+1".
Control characters (but tab) and bytes that are not UTF-8 become U+FFFD,
the replacement character: spreadsheets mangle or stop at control
characters, and one stray byte would make the whole file unreadable as
UTF-8, where the replacement character keeps the file valid and shows where
the input was damaged.
.SS Profile names
A profile address with a chosen name, https://steamcommunity.com/id/\fIname\fR,
holds no id.
With
.BR \-\-resolve ,
and only then,
.B vessmark-id
asks steamcommunity.com for the profile (/id/\fIname\fR/?xml=1, over HTTPS
with the system's own client and certificate check: WinHTTP on Windows,
libcurl on Linux) and converts the SteamID64 of its answer.
Each name is asked once per run, however often it occurs and whatever the
case of its letters (the site does not tell id/okrep from id/OKREP).
The client is loaded only then, from the system folder on Windows; on Linux
the package recommends libcurl rather than depends on it, and without it
.B \-\-resolve
says that libcurl could not be loaded.
.PP
A name has 2 to 32 letters, digits, _ or \-.
Each lookup has
.B \-\-timeout
seconds in all (default 10); redirects are followed only within
steamcommunity.com, at most 3; an answer over 1 MiB is refused.
A line whose name cannot be resolved gets its own message, and exit
status 1: no profile is named \fIname\fR, the site did not answer in time,
could not connect (with the system's reason), refused a request as one too
many (HTTP 429: nothing more is asked in that run; try again later), or
answered something that is not the expected profile XML.
Nothing of an answer is ever shown.
Without
.B \-\-resolve
a profile name is rejected, and nothing is sent anywhere.
.SS The accounts on this computer
.B \-\-active
converts the account signed in to Steam right now: on Windows from the
registry value the Vessmark window reads, on Linux from Steam's text copy of
its registry, registry.vdf (see
.BR FILES ).
When nobody is signed in it says "Steam is not running, or nobody is signed
in" and exits with 1.
.PP
.B \-\-local
lists every account that has signed in to Steam on this computer, the most
recent first, from Steam's config/loginusers.vdf: each account's forms,
after its
.B persona
(the public display name),
.B most_recent
(true for the account Steam signed in last) and
.B last_login
(that sign-in's time, ISO 8601 in UTC).
The login name (AccountName) is half of what signs in, so it is shown, as
.BR login ,
only with
.BR \-\-show\-login .
.PP
Names are whatever players typed, and in the table and with
.B \-\-field
they show as typed, emoji sequences whole (variation selectors, joiners,
keycaps).
Only what could act on the terminal or hide text is written as a visible
escape: control characters (\ee, \ex07, \eu0085), bytes that are not UTF-8
(\exff), the direction marks, overrides and isolates (\eu202e) and the line
and paragraph separators (\eu2028).
A backslash is written doubled (\e\e), so a name cannot pass for an escape.
In JSON they are escaped as JSON requires.
On a Windows console the text is written as wide characters, so Cyrillic and
emoji show as they are; to a file or a pipe it is UTF-8.
An entry whose key is not an individual account's SteamID64 is skipped with
a warning naming it, and the exit status is 1.
.PP
Steam's files are only read, never written or created; on Windows they are
opened sharing reading, writing and deletion, so a running Steam is never
held up.
A file that does not parse is named with the line and the reason
(.../config/loginusers.vdf:12: string not closed); files over 16 MiB or
nested deeper than 64 blocks are refused.
)roff";

}  // namespace vessmark::manual
