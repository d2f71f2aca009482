#!/usr/bin/python3
"""The web page walked in headless Chromium, as a player would: by keyboard
alone, through the file chooser and by a drop; what it downloads against
what the native program makes of the same ROM; its accessibility (axe-core)
and its look on a phone and a desktop; and that it asks the network for
nothing.

Usage: page_test.py --page FILE.html --site DIR --tools BUILD_TREE --axe AXE_JS
                    --screenshots DIR

BUILD_TREE is a native tree holding tools/make-demo-rom and
src/cli/orbent-patch. Prints 'N passed, N failed' last.
"""

import argparse
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

from browser import PageDriving, module_tables, sha256, start_browser

ARGS = None  # the command line, parsed in main()


class Fixtures:
    """The ROMs and the native program's output, made once."""

    def __init__(self, folder):
        make_rom = os.path.join(ARGS.tools, "tools", "make-demo-rom")
        self.patcher = os.path.join(ARGS.tools, "src", "cli", "orbent-patch")
        self.demo_rom = os.path.join(folder, "native", "demo.gba")
        os.makedirs(os.path.dirname(self.demo_rom))
        subprocess.run([make_rom, self.demo_rom], check=True)
        # The demo ROM with one byte of its data changed: its title is right,
        # its dump another.
        self.other_dump = os.path.join(folder, "other-dump.gba")
        with open(self.demo_rom, "rb") as f:
            rom = bytearray(f.read())
        rom[0x100000] ^= 0xFF
        with open(self.other_dump, "wb") as f:
            f.write(rom)
        self.wrong_rom = os.path.join(folder, "wrong.gba")
        subprocess.run([make_rom, self.wrong_rom, "NOT THE GAME", "4096"], check=True)
        # What the build's own patch makes of them, as the native program
        # with the same patch says: the tests that need a ROM it takes, or
        # the question, are skipped with the reason when it takes none.
        before = set(os.listdir(os.path.dirname(self.demo_rom)))
        done = subprocess.run([self.patcher, self.demo_rom], capture_output=True)
        made = set(os.listdir(os.path.dirname(self.demo_rom))) - before
        assert len(made) == (1 if done.returncode == 0 else 0), f"the native program made {made}"
        self.native_output = (os.path.join(os.path.dirname(self.demo_rom), made.pop())
                              if made else None)
        # Exit 4: a ROM with the right title that is not the recorded dump.
        self.asks_of_other_dump = subprocess.run(
            [self.patcher, self.other_dump], capture_output=True).returncode == 4

    def native_refusal(self, rom):
        """What the native program says of `rom` it refuses."""
        done = subprocess.run([self.patcher, rom], capture_output=True, text=True)
        assert done.returncode != 0, "the native program patched it"
        return done.stderr



def file_url(path):
    return "file://" + os.path.abspath(path)


class PageTest(PageDriving, unittest.TestCase):
    logs = True

    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.mkdtemp(prefix="orbent-page-test-")
        cls.downloads = os.path.join(cls.temp, "downloads")
        os.makedirs(cls.downloads)
        cls.fixtures = Fixtures(cls.temp)
        cls.driver = start_browser(os.path.join(cls.temp, "profile"), cls.downloads, logs=True)
        cls.wait = WebDriverWait(cls.driver, 20, poll_frequency=0.05)
        cls.single = file_url(ARGS.page)
        cls.site = file_url(os.path.join(ARGS.site, "index.html"))
        with open(ARGS.axe, encoding="utf-8") as f:
            cls.axe_source = f.read()
        cls.open_page(cls.single)
        cls.tables = module_tables(cls.driver)

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.temp, ignore_errors=True)

    # --- driving the page ------------------------------------------------

    def focused(self):
        return self.js("return document.activeElement.id")

    def shown_page(self):
        """The caption of the page shown, by its group box's caption."""
        return self.js("return document.querySelector('.page:not([hidden]) .caption').textContent")

    def page_entry(self, index):
        return self.tables["pages"][index]

    def tab_stops(self, page):
        """The page's controls Tab reaches, in order: enabled as it opens."""
        stops = [c for c in page["controls"] if c["tabOrder"] >= 0 and c["enabled"]]
        return [c["name"] for c in sorted(stops, key=lambda c: c["tabOrder"])]

    def each_page(self):
        """As a player walks them, each page showing its own caption."""
        for index, page in super().each_page():
            self.assertEqual(self.shown_page(), page["groupBox"]["text"])
            yield index, page

    def drop(self, names, data=b"", with_text=False):
        """Drags `names` (files holding `data`) over the page and drops them;
        whether the page showed, while they were over it, that it takes them.
        (Chromium keeps the drop effect of a real drag only.)"""
        return self.js("""
            const [names, data, withText] = arguments;
            const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
            const transfer = new DataTransfer();
            for (const name of names) transfer.items.add(new File([bytes], name));
            if (withText) transfer.items.add('https://example.org/', 'text/uri-list');
            const at = document.getElementById('Notebook1');
            const send = (type) => at.dispatchEvent(
                new DragEvent(type, {dataTransfer: transfer, bubbles: true, cancelable: true}));
            send('dragenter');
            send('dragover');
            const hint = document.querySelector('.drop-hint');
            const shown = getComputedStyle(hint).display !== 'none';
            send('drop');
            return shown;""", names, base64.b64encode(data).decode("ascii"), with_text)

    def screenshot(self, name):
        os.makedirs(ARGS.screenshots, exist_ok=True)
        self.driver.save_screenshot(os.path.join(ARGS.screenshots, f"{name}.png"))

    def requests(self):
        """The addresses the page asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def axe(self):
        if not self.js("return typeof axe !== 'undefined'"):
            self.js(self.axe_source)
        result = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document, {resultTypes: ['violations']})"
            ".then((r) => done(r.violations.map((v) => ({id: v.id, help: v.help,"
            " nodes: v.nodes.map((n) => n.target.join(' '))}))), (e) => done(String(e)));")
        return result

    def stub_window_open(self, opens):
        """window.open records the address; `opens` says whether a tab opens."""
        self.js("const opens = arguments[0];"
                "window.opened = [];"
                "window.open = (url) => { window.opened.push(url);"
                " return opens ? {opener: window} : null; };", opens)

    # --- the cases ---------------------------------------------------------

    def test_keyboard_alone_walks_the_pages(self):
        self.open_page(self.single)
        terms, notice, patch = (self.page_entry(i) for i in range(3))
        self.assertEqual(self.shown_page(), terms["groupBox"]["text"])
        self.assertEqual(self.focused(), self.tab_stops(terms)[0])
        # The gate: locked with the terms' last line cut by a few pixels.
        self.scroll_terms(10)
        self.assertTrue(self.disabled("Button1") and self.disabled("Button2"))
        self.assertEqual(self.focused(), "RichEdit1")
        self.keys(Keys.END)
        self.wait.until(lambda d: not self.disabled("Button1"))
        self.assertFalse(self.disabled("Button2"))
        # Agree and Disagree come before the pane: Shift+Tab reaches them.
        ActionChains(self.driver).key_down(Keys.SHIFT).send_keys(Keys.TAB, Keys.TAB) \
            .key_up(Keys.SHIFT).perform()
        self.assertEqual(self.focused(), "Button1")
        self.keys(Keys.ENTER)
        self.assertEqual(self.shown_page(), notice["groupBox"]["text"])
        for page in (notice, patch):
            stops = self.tab_stops(page)
            self.assertEqual(self.focused(), stops[0], page["caption"])
            reached = [self.focused()]
            for _ in stops[1:]:
                self.keys(Keys.TAB)
                reached.append(self.focused())
            self.assertEqual(reached, stops, page["caption"])
            if page is notice:
                self.keys(Keys.ENTER)  # on its last stop, OK
        self.assertEqual(self.shown_page(), patch["groupBox"]["text"])

    def test_patched_download_matches_native_output(self):
        if self.fixtures.native_output is None:
            self.skipTest("the build's patch takes another ROM than the demo ROM")
        for name, url in (("single file", self.single), ("folder", self.site)):
            with self.subTest(name):
                for f in os.listdir(self.downloads):
                    os.remove(os.path.join(self.downloads, f))
                self.open_page(url)
                loaded = self.requests()
                self.walk_to_patch_page()
                self.choose(self.fixtures.demo_rom)
                self.assertFalse(self.disabled("Button5"))
                self.element("Button5").click()
                self.box()
                self.answer_box(self.tables["texts"]["messageBoxButton"])
                self.wait.until(lambda d: self.downloaded())
                [output] = self.downloaded()
                self.assertEqual(output, self.tables["texts"]["outputFileName"])
                self.assertEqual(sha256(os.path.join(self.downloads, output)),
                                 sha256(self.fixtures.native_output))
                # The page stays, says so and offers the file again.
                again = self.driver.find_element(By.CSS_SELECTOR, ".ended a[download]")
                self.assertEqual(again.get_attribute("download"), output)
                self.assertTrue(again.get_attribute("href").startswith("blob:"))
                self.assertIn(self.tables["texts"]["patchedPageNote"],
                              self.element("app").text)
                self.screenshot(f"patched-{name.replace(' ', '-')}")
                # Nothing asked of the network, ever: the single file loads
                # only itself, the folder what lies beside its index, and
                # once loaded neither asks for anything.
                own = os.path.dirname(url) + "/" if url == self.site else url
                for asked in loaded:
                    self.assertTrue(asked.startswith((own, "data:")), asked)
                after = [u for u in self.requests() if not u.startswith(("data:", "blob:"))]
                self.assertEqual(after, [])
                # Nor did the browser refuse it anything (the page's policy)
                # or meet an error in it.
                errors = [e["message"] for e in self.driver.get_log("browser")
                          if e["level"] == "SEVERE"]
                self.assertEqual(errors, [])

    def test_wrong_rom_is_refused_and_nothing_downloaded(self):
        self.open_page(self.single)
        before = self.downloaded()
        self.walk_to_patch_page()
        self.choose(self.fixtures.wrong_rom)
        self.element("Button5").click()
        text = self.box()
        self.assertIn(text, self.fixtures.native_refusal(self.fixtures.wrong_rom))
        # While the box waits, the page hands the controller nothing: a
        # drop meanwhile is not taken.
        self.assertFalse(self.drop(["other.gba"], b"x"))
        self.answer_box(self.tables["texts"]["messageBoxButton"])
        self.assertEqual(self.element("Edit1").get_property("value"), "wrong.gba")
        self.assertFalse(self.disabled("Button5"))  # the window stays for another ROM
        self.assertEqual(self.downloaded(), before)

    def test_drop_is_taken_on_the_patch_page_only(self):
        cases = [
            # name, on the patch page, files dropped, with a text, taken
            ("a file on the terms page", False, ["early.gba"], False, False),
            ("two files", True, ["a.gba", "b.gba"], False, False),
            ("an address, no file", True, [], True, False),
            ("a file", True, ["dropped.gba"], False, True),
        ]
        self.open_page(self.single)
        for name, on_patch_page, files, with_text, taken in cases:
            with self.subTest(name):
                if on_patch_page and self.shown_page() != self.page_entry(2)["groupBox"]["text"]:
                    self.walk_to_patch_page()
                self.assertEqual(self.drop(files, b"\0" * 192, with_text), taken)
                self.assertEqual(self.element("Edit1").get_property("value"),
                                 files[0] if taken else "")
                self.assertEqual(self.disabled("Button5"), not taken)

    def test_boxes_default_to_their_safe_button(self):
        texts = self.tables["texts"]
        self.open_page(self.single)
        # A message: its one button has the focus.
        self.stub_window_open(opens=False)
        self.keys(Keys.F1)
        self.box()
        self.assertEqual(self.js("return document.activeElement.textContent"),
                         texts["messageBoxButton"])
        self.keys(Keys.ENTER)
        self.wait.until(lambda d: self.js("return document.querySelector('dialog[open]') === null"))
        # A question: "no" has the focus, and Escape answers it.
        if not self.fixtures.asks_of_other_dump:
            self.skipTest("the build records no dump to tell another one from")
        before = self.downloaded()
        self.walk_to_patch_page()
        self.choose(self.fixtures.other_dump)
        self.element("Button5").click()
        self.box()
        self.assertEqual(self.js("return document.activeElement.textContent"), texts["noButton"])
        self.screenshot("question")
        self.keys(Keys.ESCAPE)
        self.wait.until(lambda d: self.js("return document.querySelector('dialog[open]') === null"))
        self.assertFalse(self.disabled("Button5"))  # the window stays for another ROM
        self.assertEqual(self.downloaded(), before)

    def test_disagree_leaves_a_closed_page(self):
        self.open_page(self.single)
        self.scroll_terms(0)
        self.wait.until(lambda d: not self.disabled("Button2"))
        self.element("Button2").click()
        self.assertEqual(self.element("app").find_element(By.CSS_SELECTOR, ".ended p").text,
                         self.tables["texts"]["closedPageNote"])
        self.assertFalse(self.element("Notebook1").is_displayed())

    def test_homepage_by_key_and_by_the_corner(self):
        url = self.tables["homepageUrl"]
        # On a narrow screen, where the design is scaled down.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": 480, "height": 600, "deviceScaleFactor": 1, "mobile": False})
        self.addCleanup(self.driver.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})
        self.open_page(self.single)
        # The corner is framed while the pointer is over it, and only then.
        framed = "return document.getElementById('Shape1').classList.contains('shown')"
        ActionChains(self.driver).move_to_element(self.element("Shape1")).perform()
        self.assertTrue(self.js(framed))
        ActionChains(self.driver).move_to_element(self.element("Image1")).perform()
        self.assertFalse(self.js(framed))
        self.stub_window_open(opens=True)
        self.keys(Keys.F1)
        self.element("Shape1").click()
        self.assertEqual(self.js("return window.opened"), [url, url])
        self.assertEqual(self.element("Shape1").get_attribute("href"), url)

    def test_screen_readers_hear_the_tables_names(self):
        # The role each kind of control is given; labels are plain text.
        roles = {"picture": "image", "shape": "link", "notebook": "group", "groupBox": "group",
                 "button": "button", "textPane": "region", "edit": "textbox",
                 "progressBar": "progressbar"}
        names = self.tables["accessibleNames"]
        self.open_page(self.single)
        for index, page in self.each_page():
            controls = [page["groupBox"]] + page["controls"]
            if not index:
                controls += self.tables["windowControls"]
            for control in (c for c in controls if c["kind"] in roles):
                element = self.element(control["name"])
                with self.subTest(control["name"]):
                    self.assertEqual(element.accessible_name, names[control["name"]])
                    self.assertEqual(element.aria_role, roles[control["kind"]])

    def test_axe_finds_no_violation(self):
        self.open_page(self.single)
        states = [(page["caption"], self.axe()) for _, page in self.each_page()]
        # A box, as the controller opens one: the homepage with no browser.
        self.stub_window_open(opens=False)
        self.keys(Keys.F1)
        self.box()
        states.append(("box", self.axe()))
        for state, violations in states:
            self.assertEqual(violations, [], state)

    def test_screenshots_fit_the_screen(self):
        sizes = [("phone", 360, 740, True, 2), ("desktop", 1280, 800, False, 1),
                 # A 1280 by 800 screen at 200% zoom.
                 ("zoom 200%", 640, 400, False, 2)]
        for label, width, height, mobile, ratio in sizes:
            with self.subTest(label):
                self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                    "width": width, "height": height, "deviceScaleFactor": ratio,
                    "mobile": mobile})
                try:
                    self.open_page(self.single)
                    for index, _ in self.each_page():
                        self.screenshot(f"page{index + 1}-{width}x{height}")
                        box = self.js("const r = document.querySelector('.stage')"
                                      ".getBoundingClientRect();"
                                      "return [r.left, r.right, document.documentElement"
                                      ".scrollWidth, window.innerWidth];")
                        left, right, scroll_width, inner_width = box
                        self.assertGreaterEqual(left, 0)
                        self.assertLessEqual(right, inner_width)
                        self.assertLessEqual(scroll_width, inner_width)
                    self.stub_window_open(opens=False)
                    self.keys(Keys.F1)
                    self.box()
                    self.screenshot(f"box-{width}x{height}")
                finally:
                    self.driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


class Tally(unittest.TextTestResult):
    """Counts each case and subcase passed, for the closing line."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.passed = 0

    def addSuccess(self, test):
        super().addSuccess(test)
        self.passed += 1


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True)
    parser.add_argument("--site", required=True)
    parser.add_argument("--tools", required=True)
    parser.add_argument("--axe", required=True)
    parser.add_argument("--screenshots", required=True)
    ARGS, rest = parser.parse_known_args()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(PageTest)
    if rest:
        suite = unittest.TestSuite(t for t in suite if any(r in t.id() for r in rest))
    runner = unittest.TextTestRunner(resultclass=Tally, verbosity=2)
    result = runner.run(suite)
    failed = len(result.failures) + len(result.errors)
    print(f"{result.passed} passed, {failed} failed")
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
