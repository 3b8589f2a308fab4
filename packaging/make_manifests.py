#!/usr/bin/env python3
"""Writes the package managers' manifests for a release whose files are at BASE_URL.

    make_manifests.py --base-url URL --version VERSION --zip ZIP DIST

DIST/winget/manifests/v/Vessmark/Vessmark/<version>/ gets winget's three manifests
(version, installer, defaultLocale: the layout winget-pkgs asks for), and
DIST/scoop/vessmark.json Scoop's. Both name the zip at BASE_URL with its SHA-256. The
output depends only on the arguments and the zip's bytes, so a reproduced release
reproduces its manifests.
"""
import argparse
import hashlib
import json
import os
import re
import sys

IDENTIFIER = "Vessmark.Vessmark"
MANIFEST_VERSION = "1.28.0"
LOCALE = "en-US"
PUBLISHER = "The Vessmark developers"
LICENSE = "MIT"
SHORT_DESCRIPTION = ("Shows the signed-in Steam account's identifiers; vessmark-id converts "
                     "Steam ids between their written forms.")
# The zip's programs: the window (a shortcut in Scoop) and the command line (on the PATH).
WINDOW = "Vessmark.exe"
COMMAND = "vessmark-id.exe"
COMMAND_ALIAS = "vessmark-id"
# How the release names its zip and a version; the scripts and CMake write the same.
ZIP_NAME = "vessmark-{version}-windows-x64.zip"
ZIP_VERSION_REGEX = r"vessmark-([\d.]+)-windows-x64\.zip"
GITHUB_DOWNLOAD = re.compile(r"^https://github\.com/([^/]+)/([^/]+)/releases/download/[^/]+/$")


def winget_folder(dist, version):
    # manifests/<the identifier's first letter, lower case>/<its parts>/<version>/
    return os.path.join(dist, "winget", "manifests", IDENTIFIER[0].lower(),
                        *IDENTIFIER.split("."), version)


def yaml_document(kind, fields):
    """One manifest as YAML. Every value written here is plain text that YAML reads back
    as the same string (checked by the manifests' test), so no quoting is needed."""
    lines = [f"# yaml-language-server: $schema=https://aka.ms/winget-manifest.{kind}."
             f"{MANIFEST_VERSION}.schema.json", ""]
    lines += fields
    lines += [f"ManifestType: {kind}", f"ManifestVersion: {MANIFEST_VERSION}", ""]
    return "\n".join(lines)


def winget(base_url, version, zip_url, sha256):
    head = [f"PackageIdentifier: {IDENTIFIER}", f"PackageVersion: {version}"]
    return {
        f"{IDENTIFIER}.yaml": yaml_document("version", head + [f"DefaultLocale: {LOCALE}"]),
        f"{IDENTIFIER}.installer.yaml": yaml_document("installer", head + [
            "InstallerType: zip",
            "NestedInstallerType: portable",
            "NestedInstallerFiles:",
            f"- RelativeFilePath: {WINDOW}",
            f"- RelativeFilePath: {COMMAND}",
            f"  PortableCommandAlias: {COMMAND_ALIAS}",
            "Installers:",
            "- Architecture: x64",
            f"  InstallerUrl: {zip_url}",
            f"  InstallerSha256: {sha256.upper()}",
        ]),
        f"{IDENTIFIER}.locale.{LOCALE}.yaml": yaml_document("defaultLocale", head + [
            f"PackageLocale: {LOCALE}",
            f"Publisher: {PUBLISHER}",
            "PackageName: Vessmark",
            f"License: {LICENSE}",
            f"ShortDescription: {SHORT_DESCRIPTION}",
            "Moniker: vessmark",
            "Tags:",
            "- steam",
            "- steamid",
        ]),
    }


def scoop(base_url, version, zip_url, sha256):
    github = GITHUB_DOWNLOAD.match(base_url)
    homepage = f"https://github.com/{github[1]}/{github[2]}" if github else base_url
    # A new version: from GitHub's latest release, or from the SHA256SUMS at the base
    # (which then must be a place that always holds the newest release).
    checkver = ({"github": homepage} if github else
                {"url": base_url + "SHA256SUMS", "regex": ZIP_VERSION_REGEX})
    next_base = base_url.replace(version, "$version")
    manifest = {
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": homepage,
        "license": LICENSE,
        "architecture": {"64bit": {"url": zip_url, "hash": sha256.lower()}},
        "bin": COMMAND,
        "shortcuts": [[WINDOW, "Vessmark"]],
        "checkver": checkver,
        "autoupdate": {
            "architecture": {"64bit": {"url": next_base + ZIP_NAME.format(version="$version")}},
            # The release's own checksums, the line that names the zip.
            "hash": {"url": "$baseurl/SHA256SUMS", "regex": r"([a-fA-F0-9]{64})\s+\*?$basename"},
        },
    }
    return json.dumps(manifest, indent=4, ensure_ascii=False) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--base-url", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("dist")
    args = parser.parse_args()

    base_url = args.base_url if args.base_url.endswith("/") else args.base_url + "/"
    if not re.match(r"^https://[^\s/?#]+/[^\s?#]*$", base_url):
        sys.exit(f"make_manifests: --base-url must be an https:// address without a query: "
                 f"{args.base_url!r}")
    if not re.fullmatch(r"\d+(\.\d+){1,3}", args.version):
        sys.exit(f"make_manifests: not a version: {args.version!r}")
    zip_name = ZIP_NAME.format(version=args.version)
    if os.path.basename(args.zip) != zip_name:
        sys.exit(f"make_manifests: the zip should be named {zip_name}")
    with open(args.zip, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest()
    zip_url = base_url + zip_name

    folder = winget_folder(args.dist, args.version)
    os.makedirs(folder, exist_ok=True)
    for name, text in winget(base_url, args.version, zip_url, sha256).items():
        with open(os.path.join(folder, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    os.makedirs(os.path.join(args.dist, "scoop"), exist_ok=True)
    with open(os.path.join(args.dist, "scoop", "vessmark.json"), "w", encoding="utf-8",
              newline="\n") as f:
        f.write(scoop(base_url, args.version, zip_url, sha256))


if __name__ == "__main__":
    main()
