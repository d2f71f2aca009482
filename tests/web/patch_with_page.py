#!/usr/bin/python3
"""Patches a ROM with the web page as a player would, in headless Chromium,
and checks that what it downloads is, byte for byte, the expected output.

Usage: patch_with_page.py ROM EXPECTED PAGE_URL...

Each PAGE_URL (the single file and the hosted folder's index.html, opened
from disk) is walked to the patch page by the mouse; the ROM is chosen
through the file chooser, patched, and the one box that follows closed.
Exits non-zero, saying why, when a page fails.
"""

import os
import shutil
import sys
import tempfile

from selenium.common.exceptions import TimeoutException
from selenium.webdriver.support.ui import WebDriverWait

from browser import PageDriving, module_tables, sha256, start_browser



class Player(PageDriving):
    def __init__(self, folder):
        self.downloads = os.path.join(folder, "downloads")
        os.makedirs(self.downloads)
        Player.driver = start_browser(os.path.join(folder, "profile"), self.downloads)
        Player.wait = WebDriverWait(self.driver, 30, poll_frequency=0.05)

    def patch(self, url, rom):
        """The downloaded file's path, after patching `rom` on the page at `url`."""
        for name in os.listdir(self.downloads):
            os.remove(os.path.join(self.downloads, name))
        self.open_page(url)
        self.tables = module_tables(self.driver)
        self.walk_to_patch_page()
        self.choose(rom)
        self.element("Button5").click()
        said = self.box()
        texts = self.tables["texts"]
        self.answer_box(texts["messageBoxButton"])
        try:
            files = self.wait.until(lambda d: self.downloaded())
        except TimeoutException:
            files = os.listdir(self.downloads)
        if files != [texts["outputFileName"]]:
            raise AssertionError(f"the page said \"{said}\" and downloaded {files}")
        return os.path.join(self.downloads, files[0])


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__.split("\n\n")[1])
    rom, expected, urls = sys.argv[1], sys.argv[2], sys.argv[3:]
    folder = tempfile.mkdtemp(prefix="orbent-patch-with-page-")
    player = Player(folder)
    try:
        for url in urls:
            output = player.patch(url, os.path.abspath(rom))
            if sha256(output) != sha256(expected):
                sys.exit(f"{url}: the download differs from {expected}")
            print(f"{url}: downloaded {os.path.basename(output)}, the same as {expected}")
    finally:
        player.driver.quit()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
