#!/usr/bin/env python3
"""Makes the web page out of its parts: the page's template, style and script
(src/web/page), the WebAssembly module's script (built with its wasm inside,
emscripten's SINGLE_FILE) and the window's background pictures, those its
tables name.

  --single FILE  one self-contained .html: everything inlined, the pictures as
                 data: URIs, so that it works opened from disk, offline
  --site DIR     a folder to host: index.html beside the separate files

The page's title, description and the line for a browser without scripts
are the module's own texts, read from its tables with Node.js (which the
module's build needs anyway).

Usage: bundle_page.py --page-dir DIR --module JS --pictures-dir DIR [--single FILE] [--site DIR]

Python's standard library only.
"""

import argparse
import base64
import html
import json
import mimetypes
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The module's script in the hosted folder.
_MODULE_FILE = "orbent-patcher.js"

# The browser may load nothing but what the page carries (or, hosted, what
# lies beside it): no font, script or address of the network, ever. The
# module's loader first tries to fetch its inlined wasm (a data: address)
# before decoding it itself.
_SINGLE_POLICY = ("default-src 'none'; script-src 'unsafe-inline'{eval} 'wasm-unsafe-eval'; "
                  "style-src 'unsafe-inline'; img-src data:; connect-src data:; "
                  "base-uri 'none'; form-action 'none'")
_SITE_POLICY = ("default-src 'none'; script-src 'self'{eval} 'wasm-unsafe-eval'; "
                "style-src 'self'; img-src 'self'; connect-src 'self' data:; "
                "base-uri 'none'; form-action 'none'")


def policy(template, module):
    """The policy, allowing code made from text only if the module makes
    some (embind names its functions with `new Function`, unless built with
    DYNAMIC_EXECUTION=0)."""
    makes_code = re.search(r"\bnew Function\b|\beval\(", module) is not None
    return template.format(eval=" 'unsafe-eval'" if makes_code else "")


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def inline_script(code):
    """Script text that cannot end its <script> element early."""
    return re.sub(r"</(script)", r"<\\/\1", code, flags=re.IGNORECASE).replace("<!--", "<\\!--")


def data_uri(path):
    kind = mimetypes.guess_type(path)[0] or "application/octet-stream"
    with open(path, "rb") as f:
        return f"data:{kind};base64,{base64.b64encode(f.read()).decode('ascii')}"


def module_tables(module_path, node):
    """The module's windowTables(), as the page gets them."""
    script = ("require(require('path').resolve(process.argv[1]))()"
              ".then((m) => process.stdout.write(JSON.stringify(m.windowTables())))")
    done = subprocess.run([node, "-e", script, module_path], capture_output=True, check=True,
                          timeout=120)
    return json.loads(done.stdout)


def attribute(text):
    return html.escape(text, quote=False).replace('"', "&quot;")


def head_parts(tables):
    """The page's parts that exist before its script runs."""
    texts = tables["texts"]
    return {"title": html.escape(tables["applicationTitle"], quote=False),
            "description": attribute(texts["pageDescription"]),
            "no_script": html.escape(texts["noScript"], quote=False)}


def fill(template, **parts):
    def part(match):
        key = match.group(1).lower()
        if key not in parts:
            raise KeyError(f"the template names @{match.group(1)}@, which the bundler lacks")
        return parts[key]
    return re.sub(r"@([A-Z_]+)@", part, template)


def write_atomically(path, data):
    """The page is whole or absent: a build cut short leaves no half page."""
    folder = os.path.dirname(os.path.abspath(path))
    os.makedirs(folder, exist_ok=True)
    fd, temp = tempfile.mkstemp(dir=folder, prefix=".bundle-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data.encode("utf-8") if isinstance(data, str) else data)
        umask = os.umask(0)
        os.umask(umask)
        os.chmod(temp, 0o666 & ~umask)  # as any file the build writes
        os.replace(temp, path)
    except BaseException:
        os.unlink(temp)
        raise


def single_page(template, tables, css, js, module, pictures):
    assets = {os.path.basename(p): data_uri(p) for p in pictures}
    assets_json = json.dumps(assets, separators=(",", ":")).replace("</", "<\\/")
    scripts = "\n".join([
        f'<script type="application/json" id="page-assets">{assets_json}</script>',
        f"<script>{inline_script(module)}</script>",
        f"<script>{inline_script(js)}</script>",
    ])
    style = "<style>" + css.replace("</", "<\\/") + "</style>"
    return fill(template, content_security_policy=attribute(policy(_SINGLE_POLICY, module)),
                style=style, scripts=scripts, **head_parts(tables))


def site(template, tables, page_dir, module_path, pictures, out_dir):
    module = read_text(module_path)
    page = fill(template, content_security_policy=attribute(policy(_SITE_POLICY, module)),
                style='<link rel="stylesheet" href="page.css">',
                scripts=f'<script src="{_MODULE_FILE}"></script>\n<script src="page.js"></script>',
                **head_parts(tables))
    staging = out_dir.rstrip("/") + ".new"
    shutil.rmtree(staging, ignore_errors=True)
    os.makedirs(staging)
    write_atomically(os.path.join(staging, "index.html"), page)
    for name in ("page.css", "page.js"):
        shutil.copyfile(os.path.join(page_dir, name), os.path.join(staging, name))
    shutil.copyfile(module_path, os.path.join(staging, _MODULE_FILE))
    for picture in pictures:
        shutil.copyfile(picture, os.path.join(staging, os.path.basename(picture)))
    shutil.rmtree(out_dir, ignore_errors=True)
    os.replace(staging, out_dir)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page-dir", required=True, help="index.html, page.css and page.js")
    parser.add_argument("--module", required=True, help="the module's script, wasm inlined")
    parser.add_argument("--pictures-dir", required=True, help="where the background pictures are")
    parser.add_argument("--single", help="the self-contained page to write")
    parser.add_argument("--site", help="the folder to write for hosting")
    parser.add_argument("--node", default="node", help="Node.js, to read the module's tables")
    args = parser.parse_args(argv)
    if not args.single and not args.site:
        parser.error("nothing to make: give --single, --site or both")

    template = read_text(os.path.join(args.page_dir, "index.html"))
    tables = module_tables(args.module, args.node)
    pictures = [os.path.join(args.pictures_dir, b["file"]) for b in tables["backgrounds"]]
    if args.single:
        css = read_text(os.path.join(args.page_dir, "page.css"))
        js = read_text(os.path.join(args.page_dir, "page.js"))
        module = read_text(args.module)
        write_atomically(args.single, single_page(template, tables, css, js, module, pictures))
    if args.site:
        site(template, tables, args.page_dir, args.module, pictures, args.site)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
