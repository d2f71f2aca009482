#!/usr/bin/python3
"""The web page's job in headless Chromium against the browser's floor.

Runs the module's job on a ROM (the real controller and job, through a view
that answers at once) and the least any page must do for it (read the file,
make the Blob of the output) in pairs, taking turns which goes first, and
prints the medians and the median of the pairs' ratios. Also the native
program's job on the same ROM, and the tab's peak memory over one job.

Usage: bench/web/web_bench.py MODULE_JS ROM [--pairs N] [--native ORBENT_PATCH]
"""

import argparse
import os
import pathlib
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

HERE = pathlib.Path(__file__).resolve().parent


def start_chromium(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync",
                 f"--user-data-dir={profile}"):
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def renderer_peak_kib(driver):
    """The largest peak resident size among the browser's renderers."""
    browser_pid = driver.service.process.pid
    peaks = []
    for status in pathlib.Path("/proc").glob("[0-9]*/status"):
        try:
            cmdline = (status.parent / "cmdline").read_bytes()
            if b"--type=renderer" not in cmdline or str(profile_dir).encode() not in cmdline:
                continue
            for line in status.read_text().splitlines():
                if line.startswith("VmHWM:"):
                    peaks.append(int(line.split()[1]))
        except OSError:
            continue
    del browser_pid
    return max(peaks, default=0)


def native_ms(exe, rom, rounds):
    times = []
    with tempfile.TemporaryDirectory() as folder:
        copy = pathlib.Path(folder) / "rom.gba"
        shutil.copyfile(rom, copy)
        for _ in range(rounds):
            start = time.perf_counter()
            subprocess.run([exe, str(copy)], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


profile_dir = None


def main():
    global profile_dir
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module")
    parser.add_argument("rom")
    parser.add_argument("--pairs", type=int, default=21)
    parser.add_argument("--native")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        profile_dir = folder / "profile"
        shutil.copyfile(HERE / "job_bench.html", folder / "job_bench.html")
        shutil.copyfile(args.module, folder / "orbent-patcher.js")
        driver = start_chromium(profile_dir)
        try:
            driver.get((folder / "job_bench.html").as_uri())
            driver.find_element(By.ID, "rom").send_keys(os.path.abspath(args.rom))
            driver.execute_async_script("bench.setup().then(arguments[0])")
            before_job_kib = renderer_peak_kib(driver)
            first = driver.execute_async_script(
                "bench.job().then(arguments[0], e => arguments[0](String(e)))")
            if not isinstance(first, (int, float)):
                sys.exit(f"web_bench: the job failed: {first}")
            after_job_kib = renderer_peak_kib(driver)
            jobs, floors, ratios = [], [], []
            for i in range(args.pairs):
                order = ("job", "floor") if i % 2 == 0 else ("floor", "job")
                got = {}
                for name in order:
                    got[name] = driver.execute_async_script(
                        f"bench.{name}().then(arguments[0], e => arguments[0](String(e)))")
                jobs.append(got["job"])
                floors.append(got["floor"])
                ratios.append(got["job"] / got["floor"])
        finally:
            driver.quit()

    print(f"first job (module compiled, nothing warm): {first:.1f} ms")
    print(f"job in the browser, median of {args.pairs}: {statistics.median(jobs):.1f} ms")
    print(f"browser's floor, median of {args.pairs}: {statistics.median(floors):.1f} ms")
    print(f"job / floor, median of the pairs' ratios: {statistics.median(ratios):.3f}")
    print(f"tab's peak resident memory: {before_job_kib / 1024:.1f} MiB loaded, "
          f"{after_job_kib / 1024:.1f} MiB after one job")
    if args.native:
        print(f"native orbent-patch, whole process, median of 11: "
              f"{native_ms(args.native, args.rom, 11):.1f} ms")


if __name__ == "__main__":
    main()
