#!/usr/bin/env python3
"""The package managers' manifests a release writes, checked as winget and Scoop would.

    manifests_test.py --make MAKE_MANIFESTS --zip ZIP --version V --base-url URL
        writes the manifests for ZIP into a temporary folder with packaging/'s script,
        checks them, then checks that each fault of a table of broken copies is caught
    manifests_test.py --dist DIST [--base-url URL]
        checks the manifests scripts/package wrote into DIST

The checks: winget's and Scoop's schemas (Draft 7) from ../shared/schemas beside the
clone, skipped with a note where that folder is missing; winget's own rules across its
files (../shared/schemas/README.md); the hashes against the zip and SHA256SUMS; every
file the manifests name is in the zip; Scoop's checkver and autoupdate find the version
and the hash in the release's SHA256SUMS.
"""
import argparse
import glob
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

import yaml

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Beside the clone, where CI keeps them; --schemas names another place.
SCHEMAS = os.path.join(ROOT, "..", "shared", "schemas")
WINGET_SCHEMA = "manifest.{}.1.28.0.json"
WINGET_KINDS = ("version", "installer", "defaultLocale")


class TextLoader(yaml.SafeLoader):
    """YAML with numbers and dates kept as the text written: 1.10 is a version, not 1.1."""


TextLoader.yaml_implicit_resolvers = {
    first: [(tag, regex) for tag, regex in resolvers
            if tag not in ("tag:yaml.org,2002:int", "tag:yaml.org,2002:float",
                           "tag:yaml.org,2002:timestamp")]
    for first, resolvers in yaml.SafeLoader.yaml_implicit_resolvers.items()
}


def sha256_of(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def validator(schemas, name):
    import jsonschema
    with open(os.path.join(schemas, name), encoding="utf-8") as f:
        schema = json.load(f)
    return jsonschema.Draft7Validator(schema,
                                      format_checker=jsonschema.Draft7Validator.FORMAT_CHECKER)


def schema_faults(schemas, name, document, where):
    return [f"{where}: against {name}: {e.message} (at /{'/'.join(map(str, e.path))})"
            for e in validator(schemas, name).iter_errors(document)]


def unsafe_path(path):
    parts = re.split(r"[\\/]", path)
    return (path.startswith(("/", "\\")) or re.match(r"^[A-Za-z]:", path) is not None
            or ".." in parts or "" in parts)


def winget_faults(dist, schemas, zip_names, zip_sha, zip_url):
    faults = []
    files = sorted(glob.glob(os.path.join(dist, "winget", "manifests", "**", "*.yaml"),
                             recursive=True))
    docs = {}
    for path in files:
        with open(path, encoding="utf-8") as f:
            doc = yaml.load(f, Loader=TextLoader)
        where = os.path.relpath(path, dist)
        if not isinstance(doc, dict):
            faults.append(f"{where}: not a YAML mapping")
            continue
        docs[where] = doc
        kind = doc.get("ManifestType")
        if schemas and kind in WINGET_KINDS + ("locale",):
            faults += schema_faults(schemas, WINGET_SCHEMA.format(kind), doc, where)
    by_kind = {kind: [w for w, d in docs.items() if d.get("ManifestType") == kind]
               for kind in WINGET_KINDS}
    for kind, found in by_kind.items():
        if len(found) != 1:
            faults.append(f"winget: exactly one {kind} manifest wanted, found {len(found)}")
    if faults and any(len(found) != 1 for found in by_kind.values()):
        return faults
    version, installer, locale = (docs[by_kind[k][0]] for k in WINGET_KINDS)

    for key in ("PackageIdentifier", "PackageVersion", "ManifestVersion"):
        values = {where: doc.get(key) for where, doc in docs.items()}
        if len(set(map(str, values.values()))) != 1:
            faults.append(f"winget: {key} differs between the files: {values}")
    if version.get("DefaultLocale") != locale.get("PackageLocale"):
        faults.append(f"winget: DefaultLocale {version.get('DefaultLocale')!r} is not the "
                      f"defaultLocale manifest's PackageLocale {locale.get('PackageLocale')!r}")
    identifier = str(version.get("PackageIdentifier"))
    want = os.path.join("winget", "manifests", identifier[:1].lower(), *identifier.split("."),
                        str(version.get("PackageVersion")))
    for where in docs:
        if os.path.dirname(where) != want:
            faults.append(f"winget: {where} is not in the folder {want}/")

    installers = installer.get("Installers") or []
    if not installers:
        faults.append("winget: no installer")
    for number, entry in enumerate(installers, 1):
        where = f"winget installer {number}"
        merged = {k: v for k, v in installer.items() if k != "Installers"}
        merged.update(entry)
        nested = merged.get("NestedInstallerFiles") or []
        if merged.get("InstallerType") in ("zip",):
            if not merged.get("NestedInstallerType"):
                faults.append(f"{where}: an archive without NestedInstallerType")
            if not nested:
                faults.append(f"{where}: an archive without NestedInstallerFiles")
            if len(nested) > 1 and merged.get("NestedInstallerType") != "portable":
                faults.append(f"{where}: only a portable archive may list more than one file")
        for key in ("RelativeFilePath", "PortableCommandAlias"):
            values = [str(f[key]).lower() for f in nested if f.get(key)]
            if len(values) != len(set(values)):
                faults.append(f"{where}: two {key}s are the same, ignoring case")
        for f in nested:
            path = str(f.get("RelativeFilePath", ""))
            if unsafe_path(path):
                faults.append(f"{where}: {path!r} leaves the archive")
            elif path.replace("\\", "/") not in zip_names:
                faults.append(f"{where}: {path!r} is not in the zip")
        if str(merged.get("InstallerSha256", "")).lower() != zip_sha:
            faults.append(f"{where}: InstallerSha256 is not the zip's hash {zip_sha}")
        if merged.get("InstallerUrl") != zip_url:
            faults.append(f"{where}: InstallerUrl {merged.get('InstallerUrl')!r}, not {zip_url!r}")
    return faults


def scoop_faults(dist, schemas, zip_names, zip_sha, zip_url, version, sums):
    path = os.path.join(dist, "scoop", "vessmark.json")
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    faults = schema_faults(schemas, "scoop-schema.json", doc, "scoop") if schemas else []
    if doc.get("version") != version:
        faults.append(f"scoop: version {doc.get('version')!r}, not {version!r}")
    arch = doc.get("architecture", {}).get("64bit", {})
    if arch.get("url", doc.get("url")) != zip_url:
        faults.append(f"scoop: url {arch.get('url')!r}, not {zip_url!r}")
    if str(arch.get("hash", doc.get("hash", ""))).lower() != zip_sha:
        faults.append(f"scoop: hash is not the zip's hash {zip_sha}")
    named = []
    for entry in [doc.get("bin")] if isinstance(doc.get("bin"), str) else doc.get("bin", []):
        named.append(entry if isinstance(entry, str) else entry[0])
    named += [shortcut[0] for shortcut in doc.get("shortcuts", [])]
    if not doc.get("bin") or not doc.get("shortcuts"):
        faults.append("scoop: no bin or no shortcut")
    for name in named:
        if unsafe_path(name):
            faults.append(f"scoop: {name!r} leaves the archive")
        elif name.replace("\\", "/") not in zip_names:
            faults.append(f"scoop: {name!r} is not in the zip")

    # What Scoop does with the next release, tried on this one: the version read where
    # checkver looks (SHA256SUMS at the base), the address and the hash from autoupdate.
    checkver = doc.get("checkver", {})
    base = zip_url.rsplit("/", 1)[0]
    if "regex" in checkver and checkver.get("url") != base + "/SHA256SUMS":
        faults.append(f"scoop: checkver reads {checkver.get('url')!r}, not the SHA256SUMS beside"
                      " the zip")
    if "regex" in checkver:
        found = re.search(checkver["regex"], sums)
        if not found or found[1] != version:
            faults.append(f"scoop: checkver's regex does not find {version} in SHA256SUMS")
    elif "github" not in checkver:
        faults.append("scoop: checkver reads neither SHA256SUMS nor GitHub")
    auto = doc.get("autoupdate", {})
    next_url = auto.get("architecture", {}).get("64bit", {}).get("url", "")
    if next_url.replace("$version", version) != zip_url:
        faults.append(f"scoop: autoupdate's url gives {next_url.replace('$version', version)!r}"
                      f" for this version, not {zip_url!r}")
    hash_rule = auto.get("hash", {})
    if hash_rule.get("url", "").replace("$baseurl", base) != base + "/SHA256SUMS":
        faults.append("scoop: autoupdate's hash is not read from the release's SHA256SUMS")
    regex = hash_rule.get("regex", "").replace("$basename", re.escape(zip_url.rsplit("/", 1)[1]))
    found = re.search(regex, sums) if regex else None
    if not found or found[1].lower() != zip_sha:
        faults.append("scoop: autoupdate's hash regex does not find the zip's hash in SHA256SUMS")
    return faults


def check(dist, base_url=None, quiet=False):
    """Every fault found in the manifests of dist/, one line each."""
    schemas = SCHEMAS if os.path.isdir(SCHEMAS) else None
    if not schemas and not quiet:
        print(f"manifests: SKIPPED the schemas: {os.path.normpath(SCHEMAS)} is missing;"
              " everything else is checked")
    zips = glob.glob(os.path.join(dist, "vessmark-*-windows-x64.zip"))
    if len(zips) != 1:
        return [f"{dist}: one zip wanted, found {len(zips)}"]
    zip_name = os.path.basename(zips[0])
    version = zip_name[len("vessmark-"):-len("-windows-x64.zip")]
    zip_sha = sha256_of(zips[0])
    with zipfile.ZipFile(zips[0]) as z:
        zip_names = set(z.namelist())
    with open(os.path.join(dist, "SHA256SUMS"), encoding="utf-8") as f:
        sums = f.read()
    faults = []
    if f"{zip_sha}  {zip_name}" not in sums.splitlines():
        faults.append("SHA256SUMS does not hold the zip's hash")
    with open(glob.glob(os.path.join(dist, "winget", "**", "*.installer.yaml"),
                        recursive=True)[0], encoding="utf-8") as f:
        url = yaml.load(f, Loader=TextLoader)["Installers"][0].get("InstallerUrl", "")
    zip_url = (base_url.rstrip("/") + "/" + zip_name) if base_url else url
    if not zip_url.endswith("/" + zip_name):
        faults.append(f"the zip's address {zip_url!r} does not end in its name")
    faults += winget_faults(dist, schemas, zip_names, zip_sha, zip_url)
    faults += scoop_faults(dist, schemas, zip_names, zip_sha, zip_url, version, sums)
    return faults


# Broken copies of good manifests, and a word each fault's message must hold: each rule is
# shown to catch what it is for. (file pattern, text replaced, replacement, expected word)
BROKEN = [
    ("*.locale.*.yaml", "PackageVersion: ", "PackageVersion: 9", "PackageVersion differs"),
    ("*.locale.*.yaml", "PackageIdentifier: Vessmark.Vessmark",
     "PackageIdentifier: Vessmark.Other", "PackageIdentifier differs"),
    ("*.locale.*.yaml", "PackageLocale: en-US", "PackageLocale: en-GB", "DefaultLocale"),
    ("*.installer.yaml", "ManifestType: installer", "ManifestType: version", "exactly one"),
    ("*.installer.yaml", "NestedInstallerType: portable\n", "", "NestedInstallerType"),
    ("*.installer.yaml", "NestedInstallerType: portable", "NestedInstallerType: exe",
     "only a portable"),
    ("*.installer.yaml", "PortableCommandAlias: vessmark-id",
     "PortableCommandAlias: vessmark-id\n- RelativeFilePath: LICENSE\n"
     "  PortableCommandAlias: Vessmark-ID", "PortableCommandAlias"),
    ("*.installer.yaml", "RelativeFilePath: Vessmark.exe", "RelativeFilePath: ../Vessmark.exe",
     "leaves the archive"),
    ("*.installer.yaml", "RelativeFilePath: Vessmark.exe", "RelativeFilePath: Missing.exe",
     "not in the zip"),
    ("*.installer.yaml", "InstallerSha256: ", "InstallerSha256: 0", "InstallerSha256"),
    ("*.installer.yaml", "InstallerUrl: https://", "InstallerUrl: http://", "InstallerUrl"),
    ("vessmark.json", '"bin": "vessmark-id.exe"', '"bin": "vessmark.exe"', "not in the zip"),
    ("vessmark.json", '"hash": "', '"hash": "0', "the zip's hash"),
    ("vessmark.json", '"Vessmark.exe",', '"..\\\\Vessmark.exe",', "leaves the archive"),
    ("vessmark.json", "SHA256SUMS\"", "SHA256SUM\"", "checkver reads"),
    ("vessmark.json", "$baseurl/SHA256SUMS", "$baseurl/SUMS", "autoupdate's hash is not"),
    ("vessmark.json", "windows-x64.zip\"\n", "windows.zip\"\n", "autoupdate's url"),
    ("vessmark.json", "{64}", "{40}", "hash regex"),
]
# Caught only by the schemas (skipped without them).
BROKEN_SCHEMA = [
    ("*.locale.*.yaml", "License: MIT", "License: M", "against manifest.defaultLocale"),
    ("vessmark.json", '"license": "MIT",', "", "against scoop-schema.json"),
]


def broken_copies_are_caught(good, base_url, cases):
    failures = []
    for pattern, old, new, word in cases:
        with tempfile.TemporaryDirectory() as work:
            copy = os.path.join(work, "dist")
            shutil.copytree(good, copy)
            paths = glob.glob(os.path.join(copy, "**", pattern), recursive=True)
            with open(paths[0], encoding="utf-8") as f:
                text = f.read()
            if old not in text:
                failures.append(f"{pattern}: {old!r} is not in the good manifest")
                continue
            with open(paths[0], "w", encoding="utf-8") as f:
                f.write(text.replace(old, new, 1))
            faults = check(copy, base_url, quiet=True)
            if not any(word in fault for fault in faults):
                failures.append(f"{pattern}: {old!r} -> {new!r} gave no fault with {word!r}: "
                                f"{faults}")
    # The loader keeps what YAML would read as numbers or dates as their text.
    loaded = yaml.load("a: 1.10\nb: 2026-12-17\nc: 1.0.0.0\nd: 010", Loader=TextLoader)
    if loaded != {"a": "1.10", "b": "2026-12-17", "c": "1.0.0.0", "d": "010"}:
        failures.append(f"the YAML loader changed text: {loaded}")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--make")
    parser.add_argument("--zip")
    parser.add_argument("--version")
    parser.add_argument("--base-url")
    parser.add_argument("--dist")
    parser.add_argument("--schemas")
    args = parser.parse_args()
    if args.schemas:
        global SCHEMAS
        SCHEMAS = args.schemas

    if args.dist:
        faults = check(args.dist, args.base_url)
        for fault in faults:
            print(f"manifests: {fault}")
        return 1 if faults else 0

    with tempfile.TemporaryDirectory() as work:
        dist = os.path.join(work, "dist")
        os.makedirs(dist)
        shutil.copy(args.zip, dist)
        name = os.path.basename(args.zip)
        with open(os.path.join(dist, "SHA256SUMS"), "w", encoding="utf-8") as f:
            f.write(f"{sha256_of(args.zip)}  {name}\n")
        subprocess.run([sys.executable, args.make, "--base-url", args.base_url,
                        "--version", args.version, "--zip", args.zip, dist], check=True)
        faults = check(dist, args.base_url)
        for fault in faults:
            print(f"manifests: {fault}")
        cases = BROKEN + (BROKEN_SCHEMA if os.path.isdir(SCHEMAS) else [])
        failures = broken_copies_are_caught(dist, args.base_url, cases)
        for failure in failures:
            print(f"manifests: a broken copy passed: {failure}")
    if not faults and not failures:
        print(f"manifests: winget's and Scoop's manifests hold; {len(cases)} broken copies "
              "caught")
    return 1 if faults or failures else 0


if __name__ == "__main__":
    sys.exit(main())
