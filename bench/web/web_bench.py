#!/usr/bin/python3
"""The web page's job in headless Chromium against the browser's floor.

Runs the module's job on a ROM (the real controller and job, through a view
that answers at once) and the least any page must do for it (read the file,
make the Blob of the output) in pairs, taking turns which goes first, and
prints the medians and the median of the pairs' ratios. Also the native
program's job on the same ROM, the tab's peak memory over one job, and,
given the page, the time from opening it (from disk) to its first page shown.

Usage: bench/web/web_bench.py MODULE_JS ROM [--pairs N] [--native ORBENT_PATCH]
                              [--page ORBENT_PATCHER_HTML]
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

from selenium.webdriver.common.by import By

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent.parent / "tests" / "web"))
from browser import start_browser  # noqa: E402  (found through the line above)


def renderer_peak_kib():
    """The largest peak resident size among the browser's renderers."""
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


def page_ready_ms(driver, page, rounds):
    """From opening the page to its first page shown, by the page's own
    clock (which starts as the browser begins to load it); the median."""
    times = []
    for _ in range(rounds):
        driver.get("about:blank")
        driver.get(pathlib.Path(page).resolve().as_uri())
        times.append(driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const poll = () => document.querySelector('.page:not([hidden])')
                ? done(performance.now()) : setTimeout(poll, 1);
            poll();"""))
    return statistics.median(times)


profile_dir = None


def main():
    global profile_dir
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("module")
    parser.add_argument("rom")
    parser.add_argument("--pairs", type=int, default=21)
    parser.add_argument("--native")
    parser.add_argument("--page")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        folder = pathlib.Path(folder)
        profile_dir = folder / "profile"
        shutil.copyfile(HERE / "job_bench.html", folder / "job_bench.html")
        shutil.copyfile(args.module, folder / "orbent-patcher.js")
        driver = start_browser(profile_dir)
        try:
            driver.get((folder / "job_bench.html").as_uri())
            driver.find_element(By.ID, "rom").send_keys(os.path.abspath(args.rom))
            driver.execute_async_script("bench.setup().then(arguments[0])")
            before_job_kib = renderer_peak_kib()
            first = driver.execute_async_script(
                "bench.job().then(arguments[0], e => arguments[0](String(e)))")
            if not isinstance(first, (int, float)):
                sys.exit(f"web_bench: the job failed: {first}")
            after_job_kib = renderer_peak_kib()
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
            ready = page_ready_ms(driver, args.page, 11) if args.page else None
        finally:
            driver.quit()

    print(f"first job (module compiled, nothing warm): {first:.1f} ms")
    print(f"job in the browser, median of {args.pairs}: {statistics.median(jobs):.1f} ms")
    print(f"browser's floor, median of {args.pairs}: {statistics.median(floors):.1f} ms")
    print(f"job / floor, median of the pairs' ratios: {statistics.median(ratios):.3f}")
    print(f"tab's peak resident memory: {before_job_kib / 1024:.1f} MiB loaded, "
          f"{after_job_kib / 1024:.1f} MiB after one job")
    if ready is not None:
        print(f"page opened from disk to its first page shown, median of 11: {ready:.0f} ms")
    if args.native:
        print(f"native orbent-patch, whole process, median of 11: "
              f"{native_ms(args.native, args.rom, 11):.1f} ms")


if __name__ == "__main__":
    main()
