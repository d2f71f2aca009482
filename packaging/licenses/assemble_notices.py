#!/usr/bin/env python3
"""Writes a package's licence notices from the pieces beside this file.

  assemble_notices.py --package deb --format dep5 --patch stand-in -o copyright
  assemble_notices.py --package windows --format text --patch translation \\
      -o THIRD-PARTY-NOTICES.txt

Each <piece>.copyright holds the notices of one thing the programs contain,
as paragraphs of Debian's machine-readable copyright format: Files
paragraphs (what, whose, under which licence; the first one also carries a
Title for the plain-text notices) and License paragraphs with the licences'
texts. `packages` says which pieces each package carries, "patch" standing
for translation.copyright or stand-in.copyright (--patch). The text of
"License: Expat", Orbent Patcher's own licence, is the repository's LICENSE.

--format dep5 writes the Debian package's copyright file; --format text the
plain notices the zips carry, with the complete text of each licence that a
licence paragraph refers to (a line's "@full-text GPL-3@") appended from
/usr/share/common-licenses, where the Debian package refers to it instead.
Those texts are part of base-files on every Debian system, so the output is
the same wherever the same commit is packaged.

Python's standard library only.
"""

import argparse
import os
import re
import sys
import textwrap

_HERE = os.path.dirname(os.path.abspath(__file__))
_FORMAT_URL = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
# The licences whose complete texts can be referred to, by their file names in
# /usr/share/common-licenses.
_FULL_TEXT_NAMES = {
    "Apache-2.0": "the Apache License version 2.0",
    "GPL-2": "the GNU General Public License version 2",
    "GPL-3": "the GNU General Public License version 3",
}
# A licence text's line that stands for the sentence saying where the
# complete text of a licence is.
_FULL_TEXT = re.compile(r"^ @full-text ([^@ ]+)@$", re.MULTILINE)
_WIDTH = 76


class NoticeError(Exception):
    pass


def parse_paragraphs(text, where):
    """deb822 paragraphs as lists of (field, value) in order. A value keeps its
    continuation lines, each with its leading space; lines starting with '#'
    are comments of the source files and are dropped."""
    paragraphs = []
    current = []
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("#"):
            continue
        if not line.strip():
            if current:
                paragraphs.append(current)
                current = []
            continue
        if line[0] in " \t":
            if not current:
                raise NoticeError(f"{where}:{number}: continuation line outside a field")
            field, value = current[-1]
            current[-1] = (field, value + "\n" + line)
            continue
        field, colon, value = line.partition(":")
        if not colon or not field or " " in field:
            raise NoticeError(f"{where}:{number}: not a field: {line!r}")
        current.append((field, value.strip()))
    if current:
        paragraphs.append(current)
    return paragraphs


def field(paragraph, name):
    for key, value in paragraph:
        if key == name:
            return value
    return None


def license_names(expression):
    """The licence names a License field combines ("A or B", "A and B")."""
    return re.split(r"\s+(?:or|and)\s+", expression.split("\n")[0].strip())


def expat_paragraph(license_file):
    """LICENSE, less its title and copyright line, as the Expat paragraph."""
    with open(license_file, encoding="utf-8") as f:
        lines = f.read().rstrip("\n").split("\n")
    start = next((i for i, line in enumerate(lines) if line.startswith("Permission is")), None)
    if start is None:
        raise NoticeError(f"{license_file} is not the MIT licence")
    return [("License", "Expat\n" + "\n".join(" " + (line or ".") for line in lines[start:]))]


def load_pieces(license_file):
    """The pieces' Files paragraphs by piece name, and every License
    paragraph by licence name."""
    pieces = {}
    licenses = {"Expat": expat_paragraph(license_file)}
    for name in sorted(os.listdir(_HERE)):
        if not name.endswith(".copyright"):
            continue
        path = os.path.join(_HERE, name)
        with open(path, encoding="utf-8") as f:
            paragraphs = parse_paragraphs(f.read(), path)
        files = []
        for paragraph in paragraphs:
            if field(paragraph, "Files") is not None:
                for required in ("Copyright", "License"):
                    if not field(paragraph, required):
                        raise NoticeError(f"{path}: a Files paragraph without {required}")
                files.append(paragraph)
                continue
            license_field = field(paragraph, "License")
            if license_field is None or "\n" not in license_field:
                raise NoticeError(f"{path}: a paragraph that is neither Files nor a licence text")
            license_name = license_field.split("\n")[0].strip()
            if license_name in licenses:
                raise NoticeError(f"{path}: the licence {license_name} is written twice")
            licenses[license_name] = paragraph
        if not files:
            raise NoticeError(f"{path}: no Files paragraph")
        pieces[name[:-len(".copyright")]] = files
    return pieces, licenses


def package_definition(package, patch):
    path = os.path.join(_HERE, "packages")
    with open(path, encoding="utf-8") as f:
        for paragraph in parse_paragraphs(f.read(), path):
            if field(paragraph, "Package") == package:
                names = [patch if name == "patch" else name
                         for name in field(paragraph, "Pieces").split()]
                return paragraph, names
    raise NoticeError(f"{path}: no package {package}")


def used_licenses(files_paragraphs, licenses):
    """The licence names the paragraphs use, each once, in order."""
    names = []
    for paragraph in files_paragraphs:
        for name in license_names(field(paragraph, "License")):
            if name not in licenses:
                raise NoticeError(f"no text for the licence {name}")
            if name not in names:
                names.append(name)
    return names


def full_text_sentence(name, dep5):
    """The lines, each with a field's leading space, that say where the
    complete text of the licence is."""
    if name not in _FULL_TEXT_NAMES:
        raise NoticeError(f"no complete text known for {name}")
    if dep5:
        sentence = (f"On Debian systems, the complete text of {_FULL_TEXT_NAMES[name]} "
                    f"is in /usr/share/common-licenses/{name}.")
    else:
        sentence = f"The complete text of {_FULL_TEXT_NAMES[name]} is at the end of this file."
    return "\n".join(" " + line for line in textwrap.wrap(sentence, _WIDTH))


def render_field(name, value):
    return f"{name}: {value}" if not value.startswith("\n") else f"{name}:{value}"


def dep5(definition, pieces, piece_names, licenses, upstream_contact):
    header = [("Format", _FORMAT_URL), ("Upstream-Name", "Orbent Patcher")]
    if upstream_contact:
        header.append(("Upstream-Contact", upstream_contact))
    header.append(("Comment", field(definition, "Comment")))
    paragraphs = [header]
    files = [paragraph for name in piece_names for paragraph in pieces[name]]
    paragraphs += [[(k, v) for k, v in paragraph if k != "Title"] for paragraph in files]
    for name in used_licenses(files, licenses):
        paragraph = licenses[name]
        paragraphs.append([(k, _FULL_TEXT.sub(lambda m: full_text_sentence(m.group(1), True), v))
                           for k, v in paragraph])
    return "\n\n".join("\n".join(render_field(k, v) for k, v in paragraph)
                       for paragraph in paragraphs) + "\n"


def plain(value):
    """A field's continuation lines as plain text: one leading space off, and
    the lone "." of an empty line gone."""
    lines = value.split("\n")
    out = [lines[0]] if lines[0] else []
    for line in lines[1:]:
        line = line[1:]
        out.append("" if line == "." else line)
    return "\n".join(out)


def heading(text, underline):
    return f"{text}\n{underline * len(text)}"


def text_notices(definition, pieces, piece_names, licenses, common_licenses):
    title = field(definition, "Title")
    if not title:
        raise NoticeError(f"the package {field(definition, 'Package')} has no Title")
    blocks = [heading(title, "="), plain(field(definition, "Comment"))]
    full_texts = []

    def note_full_text(match):
        name = match.group(1)
        if name not in full_texts:
            full_texts.append(name)
        return full_text_sentence(name, False)

    contents = []
    sections = []
    written = {}  # each licence's text once, in the first section that needs it
    for number, name in enumerate(piece_names, 1):
        files = pieces[name]
        piece_title = field(files[0], "Title")
        if not piece_title:
            raise NoticeError(f"{name}.copyright: its first paragraph has no Title")
        contents.append(f"  {number}. {piece_title}")
        section = [heading(f"{number}. {piece_title}", "-")]
        for index, paragraph in enumerate(files):
            lines = []
            comment = field(paragraph, "Comment")
            if comment:
                lines.append(plain(comment))
                if index == 0:
                    section.append(lines.pop())
            copyright_lines = plain(field(paragraph, "Copyright")).split("\n")
            lines.append("Copyright: " + "\n           ".join(
                line.strip() for line in copyright_lines))
            lines.append("Licence: " + field(paragraph, "License").split("\n")[0])
            section.append("\n".join(lines))
        for license_name in used_licenses(files, licenses):
            if license_name in written:
                section.append(f"The text of the licence {license_name} is in section "
                               f"{written[license_name]} above.")
                continue
            written[license_name] = number
            body = field(licenses[license_name], "License").partition("\n")[2]
            section.append(heading(f"Licence {license_name}", "~") + "\n\n" +
                           plain("\n" + _FULL_TEXT.sub(note_full_text, body)))
        sections.append("\n\n".join(section))
    for name in full_texts:
        contents.append(f"  Appendix: {_FULL_TEXT_NAMES[name]}")
    blocks.append("Contents:\n\n" + "\n".join(contents))
    blocks += sections
    for name in full_texts:
        with open(os.path.join(common_licenses, name), encoding="utf-8") as f:
            text = f.read().strip("\n")
        blocks.append(heading(f"Appendix: {_FULL_TEXT_NAMES[name]}", "-") + "\n\n" + text)
    return "\n\n\n".join(blocks) + "\n"


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--package", required=True, help="a Package of the packages file")
    parser.add_argument("--format", required=True, choices=("dep5", "text"))
    parser.add_argument("--patch", required=True, choices=("translation", "stand-in"),
                        help="the patch the programs carry")
    parser.add_argument("--upstream-contact", help="the copyright file's Upstream-Contact")
    parser.add_argument("--license", default=os.path.join(_HERE, "..", "..", "LICENSE"),
                        help="Orbent Patcher's licence (the repository's LICENSE)")
    parser.add_argument("--common-licenses", default="/usr/share/common-licenses",
                        help="where the complete texts are")
    parser.add_argument("-o", "--output", required=True)
    args = parser.parse_args(argv)
    try:
        pieces, licenses = load_pieces(args.license)
        definition, piece_names = package_definition(args.package, args.patch)
        for name in piece_names:
            if name not in pieces:
                raise NoticeError(f"the package {args.package} names no piece {name}.copyright")
        if args.format == "dep5":
            out = dep5(definition, pieces, piece_names, licenses, args.upstream_contact)
        else:
            out = text_notices(definition, pieces, piece_names, licenses, args.common_licenses)
    except (NoticeError, OSError) as e:
        print(f"assemble_notices.py: {e}", file=sys.stderr)
        return 1
    with open(args.output, "w", encoding="utf-8") as f:
        f.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
