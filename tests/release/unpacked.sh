#!/usr/bin/env bash
# Unpacks the release zip where a person might, C:\users\Игрок\Downloads\Новая папка in
# the Wine prefix, runs release_test.exe against it, and removes the folder again.
#   unpacked.sh <wine-run> <release zip> <release_test.exe> [its arguments...]
set -euo pipefail
wine_run=$1 zip=$2
shift 2
# Wine reads the Cyrillic folder name from the file system as UTF-8.
export LC_ALL=C.UTF-8
"$wine_run" "$@" --gtest_list_tests >/dev/null  # the prefix exists from here on
prefix=${VESSMARK_WINEPREFIX:?}
user="$prefix/drive_c/users/Игрок"
rm -rf "$user"
trap 'rm -rf "$user"' EXIT
mkdir -p "$user/Downloads/Новая папка"
python3 -m zipfile -e "$zip" "$user/Downloads/Новая папка"
"$wine_run" "$@"
