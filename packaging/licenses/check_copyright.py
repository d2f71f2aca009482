#!/usr/bin/env python3
"""Checks the Debian package's copyright file as Debian's tools read it.

  check_copyright.py --patch translation|stand-in COPYRIGHT

It must be in the machine-readable format (python3-debian's reader, strict,
its warnings taken as errors); Orbent Patcher's own files (Files: *) must be
under the Expat licence; every licence a Files paragraph names must have its
text; and the patch the programs carry must be told: the translation in its
own paragraph, not under Orbent Patcher's licence, or the stand-in. Prints
what is wrong and exits 1.
"""

import argparse
import sys
import warnings

from debian import copyright as dep5


def problems(path, patch):
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        try:
            with open(path, encoding="utf-8") as f:
                parsed = dep5.Copyright(f, strict=True)
        except (dep5.Error, ValueError, UnicodeDecodeError, Warning) as e:
            return [f"not in the machine-readable format: {e}"]
    found = []
    files = list(parsed.all_files_paragraphs())
    texts = {p.license.synopsis for p in parsed.all_license_paragraphs()}
    texts |= {p.license.synopsis for p in files if p.license.text}
    for paragraph in files:
        if not (paragraph.copyright or "").strip():
            found.append(f"Files: {' '.join(paragraph.files)} names no copyright holder")
        for name in paragraph.license.synopsis.replace(" or ", " and ").split(" and "):
            if name.strip() not in texts:
                found.append(f"Files: {' '.join(paragraph.files)}: no text for {name.strip()}")
    ours = [p for p in files if p.files == ("*",)]
    if not ours or ours[0].license.synopsis != "Expat":
        found.append("Orbent Patcher's own files (Files: *) are not under the Expat licence")
    translation = [p for p in files if "가온마당" in (p.copyright or "")]
    if patch == "translation":
        if not translation:
            found.append("no paragraph for the translation patch and its authors, 가온마당")
        elif any(p.license.synopsis == "Expat" for p in translation):
            found.append("the translation patch is put under Orbent Patcher's licence")
    else:
        if translation:
            found.append("a stand-in build names the translation patch as carried")
        if not any("stand-in" in (p.comment or "") for p in files):
            found.append("nothing says that the programs carry the stand-in")
    return found


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--patch", required=True, choices=("translation", "stand-in"))
    parser.add_argument("copyright")
    args = parser.parse_args(argv)
    found = problems(args.copyright, args.patch)
    for problem in found:
        print(f"{args.copyright}: {problem}", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
