"""Debian's Chromium, headless, as the page's tests, the package check and
the benchmark start it: as root, reaching for nothing on its own; and how
a player walks the page."""

import hashlib
import os
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--window-size=1280,800"]


def start_browser(profile, downloads=None, logs=False):
    """A browser with its own profile folder; files it downloads go to
    `downloads`; with `logs`, every request and console line is kept."""
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in CHROMIUM_FLAGS + [f"--user-data-dir={profile}"]:
        options.add_argument(flag)
    if logs:
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    if downloads:
        driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                               {"behavior": "allow", "downloadPath": downloads})
    return driver


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def module_tables(driver):
    """The window's tables, from a module of the caller's own in the page."""
    tables = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "OrbentPatcher().then((m) => done(m.windowTables()), (e) => done(String(e)));")
    assert isinstance(tables, dict), tables
    return tables


class PageDriving:
    """How a player reaches the page's controls, for a class that has
    `driver`, `wait` (a WebDriverWait on it), `tables` (module_tables) and
    `downloads` (the browser's downloads folder)."""

    logs = False  # whether the browser keeps logs, which each page starts afresh

    @classmethod
    def open_page(cls, url):
        d = cls.driver
        # A page left waiting on a box would ask before it is left.
        d.execute_script("document.querySelectorAll('dialog[open]').forEach((b) => b.close())")
        if cls.logs:
            d.get_log("performance")  # what earlier pages asked for and said
            d.get_log("browser")
        d.get(url)
        # The chooser stays open for the caller to fill, as a player's would.
        d.execute_cdp_cmd("Page.setInterceptFileChooserDialog", {"enabled": True})
        cls.wait.until(lambda d: d.execute_script(
            "return document.querySelector('.page:not([hidden])') !== null"))

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def element(self, control):
        return self.driver.find_element(By.ID, control)

    def keys(self, *keys):
        ActionChains(self.driver).send_keys(*keys).perform()

    def disabled(self, control):
        return self.js("return document.getElementById(arguments[0]).disabled", control)

    def scroll_terms(self, short_of_end):
        self.js("const p = document.getElementById('RichEdit1');"
                "p.scrollTop = p.scrollHeight - p.clientHeight - arguments[0];", short_of_end)
        time.sleep(0.1)  # the scroll event is handled in the next frame

    def each_page(self):
        """Shows each page in turn, by the mouse, and yields its index and
        its entry in the tables."""
        for index, page in enumerate(self.tables["pages"]):
            if index == 0:
                self.scroll_terms(0)
                self.wait.until(lambda d: not self.disabled("Button1"))
            else:
                self.element("Button1" if index == 1 else "Button3").click()
            yield index, page

    def walk_to_patch_page(self):
        for _ in self.each_page():
            pass

    def box(self):
        """The open box's text, once one is open."""
        self.wait.until(lambda d: self.js("return document.querySelector('dialog[open]') !== null"))
        return self.js("return document.querySelector('dialog[open] p').textContent")

    def answer_box(self, caption):
        self.driver.find_element(
            By.XPATH, f"//dialog[@open]//button[normalize-space()='{caption}']").click()
        self.wait.until(lambda d: self.js("return document.querySelector('dialog[open]') === null"))

    def choose(self, path):
        self.element("Button4").click()
        self.driver.find_element(By.CSS_SELECTOR, "input[type=file]").send_keys(path)
        name = os.path.basename(path)
        self.wait.until(lambda d: self.element("Edit1").get_property("value") == name)

    def downloaded(self):
        """The files downloaded, once none is still being written."""
        files = os.listdir(self.downloads)
        return None if any(f.endswith(".crdownload") for f in files) else files
