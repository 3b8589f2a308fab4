#!/usr/bin/env bash
# The shells' completions as vessmark-id --generate writes them: each loads in its shell,
# and each shell's own machinery, driven without a terminal of ours, offers the options,
# --field's names (every one the tables hold), --generate's kinds and --steam-dir's folders.
#   completions_test.sh VESSMARK_ID
# A shell that is not installed is skipped, named (exit 77 when none is).
set -uo pipefail

program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/zsh" "$work/dirs/steam-one" "$work/dirs/steam-two" "$work/dirs/other"
failed=0
tested=0

fail() {
  echo "FAIL: $*"
  failed=1
}

# expect <shell> <what was typed> <output> <word>...: each word is offered.
expect() {
  local shell=$1 typed=$2 output=$3 word
  shift 3
  for word; do
    grep -qxF -- "$word" <<<"$output" || fail "$shell: '$typed' does not offer $word; it offers: $output"
  done
}

# The names --field takes, read from the help's list: every one, whatever the table holds.
mapfile -t fields < <("$program" --field 2>&1 | sed -n 's/.*--field needs a name: //p' |
  sed 's/ (with --local also /, /; s/)$//' | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep .)
((${#fields[@]} >= 17)) || fail "the field names were not read: ${fields[*]}"
mapfile -t kinds < <("$program" --generate 2>&1 | sed -n 's/.*--generate needs a kind: //p' |
  sed 's/ or /, /' | tr ',' '\n' | sed 's/^ *//' | grep .)
((${#kinds[@]} == 5)) || fail "the kinds were not read: ${kinds[*]}"

for kind in bash zsh fish; do
  "$program" --generate "complete-$kind" >"$work/$kind.txt" || fail "--generate complete-$kind failed"
done
cp "$work/zsh.txt" "$work/zsh/_vessmark-id"

if command -v bash >/dev/null; then
  tested=1
  # complete <words>...: what the completion function offers for the last word.
  bash_complete() {
    bash --norc --noprofile -c 'source "$1" || exit 1
      [[ $(complete -p vessmark-id) == "complete -F _vessmark_id vessmark-id" ]] || exit 2
      shift; COMP_WORDS=(vessmark-id "$@"); COMP_CWORD=$#; _vessmark_id
      printf "%s\n" "${COMPREPLY[@]}"' bash "$work/bash.txt" "$@"
  }
  out=$(bash_complete --fi) || fail "bash: the completion does not load"
  [[ $out == $'--field\n--find-guids' ]] || fail "bash: --fi offers: $out"
  expect bash "--field " "$(bash_complete --field '')" "${fields[@]}"
  expect bash "--field=st" "$(bash_complete --field = st)" steamid steam2 steam3
  expect bash "--generate " "$(bash_complete --generate '')" "${kinds[@]}"
  expect bash "--steam-dir steam" "$(cd "$work/dirs" && bash_complete --local --steam-dir steam)" \
    steam-one steam-two
  [[ -z $(bash_complete 7656) ]] || fail "bash: an id is completed"
else
  echo "skipped: bash is not installed"
fi

if command -v zsh >/dev/null; then
  tested=1
  # What zsh lists, or puts on the line, for a line typed and a Tab, in a terminal zpty
  # makes: the completion autoloaded from fpath as a vendor file is.
  zsh_complete() {
    (cd "$work/dirs" && timeout 30 zsh -f "$here/zsh_complete.zsh" "$work/zsh" "$1") |
      tr '\r' '\n' | sed 's/\x1b\[[0-9;]*[A-Za-z]//g'
  }
  out=$(zsh_complete 'vessmark-id --fi')
  grep -q -- '--field .*-- only that value' <<<"$out" &&
    grep -q -- '--find-guids .*-- find the account' <<<"$out" ||
    fail "zsh: --fi does not offer --field and --find-guids: $out"
  out=$(zsh_complete 'vessmark-id --field ')
  for word in "${fields[@]}"; do
    grep -qw -- "$word" <<<"$out" || fail "zsh: --field does not offer $word: $out"
  done
  grep -q 'vessmark-id --field=guid' <<<"$(zsh_complete 'vessmark-id --field=gu')" ||
    fail "zsh: --field=gu is not completed to guid"
  out=$(zsh_complete 'vessmark-id --local --steam-dir steam-')
  grep -q 'steam-one' <<<"$out" && grep -q 'steam-two' <<<"$out" ||
    fail "zsh: --steam-dir does not offer the folders: $out"
else
  echo "skipped: zsh is not installed"
fi

if command -v fish >/dev/null; then
  tested=1
  fish_complete() {
    (cd "$work/dirs" && fish --no-config -c 'source $argv[1]; or exit 1
      complete -C $argv[2]' "$work/fish.txt" "$1") | cut -f1
  }
  out=$(fish_complete 'vessmark-id --fi') || fail "fish: the completion does not load"
  [[ $out == $'--field\n--find-guids' ]] || fail "fish: --fi offers: $out"
  expect fish "--field " "$(fish_complete 'vessmark-id --field ')" "${fields[@]}"
  expect fish "--generate=" "$(fish_complete 'vessmark-id --generate=')" \
    "${kinds[@]/#/--generate=}"
  expect fish "--steam-dir steam" "$(fish_complete 'vessmark-id --local --steam-dir steam')" \
    steam-one/ steam-two/
  [[ -z $(fish_complete 'vessmark-id ') ]] || fail "fish: a file name is offered for an id"
else
  echo "skipped: fish is not installed"
fi

((tested)) || exit 77
exit $failed
