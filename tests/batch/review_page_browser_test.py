#!/usr/bin/python3
"""The review page in a real browser: headless Chromium through chromedriver, network off.

A results folder of made-up rows (pictures of known sizes, flags of every kind) gets its page
from the package; the browser opens it as a file and the test checks that every row is shown
with the flagged rows first, that sorting by a column and filtering by a flag work, that every
thumbnail loads and opens its picture, that nothing but files of the folder was loaded, and that
a decision and a comment made in the page come out in the decisions.csv the page saves (the
browser's own download). Runs under Debian's /usr/bin/python3, which has selenium.

  review_page_browser_test.py [--results DIR] [--screenshot FILE]

--results DIR opens the page of an existing results folder instead (only the checks that hold
for any page); --screenshot FILE saves a picture of the page as the browser shows it.
As root the browser runs in a network namespace of its own with only the loopback device (where
chromedriver answers); elsewhere the page is opened with the network emulated offline.
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

SKIP = 77
REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "scripts"))

from wavepick_batch.decisions import read_decisions  # noqa: E402
from wavepick_batch.review_page import (  # noqa: E402
    IRONSIFT_COLUMNS, Page, ironsift_page_rows, render_page)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
BROWSER_FLAGS = ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--no-first-run", "--window-size=1400,900")
WAIT = 30  # seconds: an upper bound for the download; it takes well under one
COMMENT = 'check <b>line</b> 4531 & "its" width, please'
NETNS_MARK = "REVIEW_PAGE_TEST_IN_NETNS"


def png(width, height, rgb):
    """A PNG of one colour, written by hand (no imaging library needed)."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff))
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


# (star, mode, Fe II - Fe I, flags, picture size or None)
FIXTURE = [
    ("HD001", "w", "0.010", "", (320, 240)),
    ("HD002", "c", "0.200", "fe-balance", (300, 200)),
    ("HD003", "c", "-0.050", "ep-slope;few-fe2", (280, 210)),
    ("HD004", "w", "0.030", "", (260, 190)),
    ("HD005", "w", "", "failed", None),
    ("HD006", "c", "-0.120", "few-fe2", (240, 180)),
]


def make_results(folder):
    entries = []
    for number, (star, mode, balance, flags, size) in enumerate(FIXTURE, start=1):
        name = f"{star}_{mode}"
        Path(folder, star).mkdir()
        if size:
            Path(folder, star, name + ".png").write_bytes(png(*size, (40 * number, 90, 160)))
            Path(folder, star, name + ".obs").write_text("obs\n")
        Path(folder, star, name + ".log").write_text("log\n")
        entries.append((number, name, {
            "star": star, "ref": "", "mode": mode, "threshold": "", "clip": "2.5",
            "state": "failed" if flags == "failed" else "done", "slope_unit": "eV",
            "feii_minus_fei": balance, "feii_minus_fei_err": "0.03" if balance else "",
            "fe1_n_before": "40", "fe1_n_after": str(40 - number), "flags": flags}))
    rows = ironsift_page_rows(entries, folder, {})
    page = Page("Survey test", IRONSIFT_COLUMNS, rows, True,
                {"wavepick-batch": "1.0.0", "ironsift": "ironsift 9.9"})
    Path(folder, "index.html").write_text(render_page(page), encoding="utf-8")


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, message):
        if not ok:
            print(f"FAIL: {message}", file=sys.stderr)
            self.failures += 1
        return ok


def in_network_namespace():
    """Re-runs this test in a network namespace with only loopback up (root); None when it
    cannot, else the status of that run."""
    if os.environ.get(NETNS_MARK) or os.geteuid() != 0:
        return None
    if not (shutil.which("unshare") and shutil.which("ip")):
        return None
    probe = subprocess.run(["unshare", "--net", "true"], capture_output=True)
    if probe.returncode != 0:
        return None
    command = 'ip link set lo up && exec "$@"'
    return subprocess.run(["unshare", "--net", "sh", "-c", command, "sh", sys.executable,
                           *sys.argv], env=dict(os.environ, **{NETNS_MARK: "1"})).returncode


def start_browser(profile, downloads):
    from selenium import webdriver
    from selenium.webdriver.chrome.options import Options
    from selenium.webdriver.chrome.service import Service
    options = Options()
    options.binary_location = CHROMIUM
    for flag in BROWSER_FLAGS + (f"--user-data-dir={profile}",):
        options.add_argument(flag)
    options.add_experimental_option("prefs", {"download.default_directory": str(downloads),
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.execute_cdp_cmd("Page.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    if not os.environ.get(NETNS_MARK):
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.emulateNetworkConditions",
                               {"offline": True, "latency": 0, "downloadThroughput": -1,
                                "uploadThroughput": -1})
    return driver


def shown_stars(driver):
    return driver.execute_script(
        "return Array.from(document.querySelectorAll('#rows tbody tr'))"
        ".filter(r => !r.hidden && r.offsetParent !== null).map(r => r.dataset.star);")


def header(driver, title):
    from selenium.webdriver.common.by import By
    for th in driver.find_elements(By.CSS_SELECTOR, "#rows thead th"):
        if th.text.strip().rstrip("\u25b2\u25bc ").strip() == title:
            return th.find_element(By.TAG_NAME, "button")
    raise AssertionError(f"no column {title}")


def check_any_page(checks, driver, folder):
    """What holds for every page: rows shown, thumbnails loaded, nothing from elsewhere."""
    rows = driver.execute_script("return document.querySelectorAll('#rows tbody tr').length;")
    checks.expect(rows > 0 and len(shown_stars(driver)) == rows,
                  f"{len(shown_stars(driver))} of {rows} rows shown at first")
    thumbs = driver.execute_script(
        "return Array.from(document.images).map(i => [i.getAttribute('src'), i.complete, "
        "i.naturalWidth, i.naturalHeight, i.parentElement.getAttribute('href')]);")
    for src, complete, width, height, link in thumbs:
        checks.expect(complete and width > 0 and height > 0, f"thumbnail {src} did not load")
        checks.expect(link == src, f"thumbnail {src} opens {link}, not its picture")
        checks.expect(Path(folder, src).is_file(), f"thumbnail {src} is not a file of the folder")
    loaded = driver.execute_script(
        "return performance.getEntriesByType('resource').map(e => e.name);")
    elsewhere = [url for url in loaded if not url.startswith(Path(folder).resolve().as_uri())]
    checks.expect(not elsewhere, f"the page loaded from elsewhere: {elsewhere}")
    return thumbs


def check_fixture_page(checks, driver, folder, downloads):
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import Select
    flagged = [star for star, _, _, flags, _ in FIXTURE if flags]
    plain = [star for star, _, _, flags, _ in FIXTURE if not flags]
    checks.expect(shown_stars(driver) == flagged + plain,
                  f"first order {shown_stars(driver)}, not the flagged rows first")
    checks.expect(driver.find_element(By.ID, "shown").text == f"{len(FIXTURE)} of {len(FIXTURE)} rows shown",
                  f"counter: {driver.find_element(By.ID, 'shown').text}")
    thumbs = driver.execute_script(
        "return Array.from(document.images).map(i => [i.getAttribute('src'), i.naturalWidth, i.naturalHeight]);")
    expected = sorted((f"{s}/{s}_{m}.png", *size) for s, m, _, _, size in FIXTURE if size)
    checks.expect(sorted(map(tuple, thumbs)) == expected,
                  f"thumbnails {sorted(thumbs)}, expected {expected}")

    # Sorting: by Fe II - Fe I up, then down (the row without a value last both times).
    with_value = sorted((float(b), s) for s, _, b, _, _ in FIXTURE if b)
    no_value = [s for s, _, b, _, _ in FIXTURE if not b]
    header(driver, "Fe II \u2212 Fe I").click()
    checks.expect(shown_stars(driver) == [s for _, s in with_value] + no_value,
                  f"sorted up by Fe II - Fe I: {shown_stars(driver)}")
    header(driver, "Fe II \u2212 Fe I").click()
    checks.expect(shown_stars(driver) == [s for _, s in reversed(with_value)] + no_value,
                  f"sorted down by Fe II - Fe I: {shown_stars(driver)}")
    header(driver, "star").click()
    checks.expect(shown_stars(driver) == sorted(s for s, *_ in FIXTURE),
                  f"sorted by star: {shown_stars(driver)}")

    # Filtering by flag, then all rows again.
    choose = Select(driver.find_element(By.ID, "flag-filter"))
    for value, stars in (("few-fe2", ["HD003", "HD006"]), ("none", ["HD001", "HD004"]),
                         ("flagged", ["HD002", "HD003", "HD005", "HD006"]),
                         ("all", sorted(s for s, *_ in FIXTURE))):
        choose.select_by_value(value)
        checks.expect(shown_stars(driver) == stars, f"filter {value}: {shown_stars(driver)}")

    # A thumbnail opens its picture.
    link = driver.find_element(By.CSS_SELECTOR, 'tr[data-star="HD002"] a img').find_element(By.XPATH, "..")
    link.click()
    checks.expect(driver.current_url.endswith("/HD002/HD002_c.png"),
                  f"the thumbnail of HD002 opened {driver.current_url}")
    driver.back()

    # A decision and a comment, saved through the page's download.
    driver.find_element(By.ID, "reviewer").send_keys("A. Reviewer")
    row = driver.find_element(By.CSS_SELECTOR, 'tr[data-star="HD003"]')
    Select(row.find_element(By.CSS_SELECTOR, "select.decision")).select_by_value("re-screen")
    row.find_element(By.CSS_SELECTOR, "input.comment").send_keys(COMMENT)
    row = driver.find_element(By.CSS_SELECTOR, 'tr[data-star="HD001"]')
    Select(row.find_element(By.CSS_SELECTOR, "select.decision")).select_by_value("keep")
    driver.find_element(By.ID, "save").click()
    saved = Path(downloads, "decisions.csv")
    deadline = time.monotonic() + WAIT
    while not saved.is_file() and time.monotonic() < deadline:
        time.sleep(0.1)
    if not checks.expect(saved.is_file(), f"no decisions.csv downloaded within {WAIT} s: "
                                          f"{os.listdir(downloads)}"):
        return
    found = read_decisions(str(saved))
    checks.expect(sorted(found) == [("HD001", "", "w"), ("HD003", "", "c")],
                  f"decisions saved for {sorted(found)}")
    entry = found.get(("HD003", "", "c"))
    checks.expect(entry is not None and (entry.decision, entry.comment, entry.reviewer)
                  == ("re-screen", COMMENT, "A. Reviewer"), f"HD003's decision: {entry}")
    text = saved.read_text()
    checks.expect("ironsift 9.9" in text and "1.0.0" in text, f"no versions in {text}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--results")
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    missing = [p for p in (CHROMIUM, CHROMEDRIVER) if not os.access(p, os.X_OK)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append(f"selenium for {sys.executable}")
    if missing:
        print(f"SKIP: not installed: {', '.join(missing)} (scripts/install-deps installs "
              f"chromium, chromium-driver and python3-selenium)")
        return SKIP
    status = in_network_namespace()
    if status is not None:
        return status
    checks = Checks()
    scratch = Path(tempfile.mkdtemp(prefix="review-page-"))
    driver = None
    try:
        folder = Path(args.results).resolve() if args.results else scratch / "results"
        if not args.results:
            folder.mkdir()
            make_results(folder)
        downloads = scratch / "downloads"
        downloads.mkdir()
        driver = start_browser(scratch / "profile", downloads)
        driver.get((folder / "index.html").as_uri())
        check_any_page(checks, driver, folder)
        if args.screenshot:
            driver.set_window_size(1600, min(1600, 260 + 160 * len(shown_stars(driver))))
            driver.save_screenshot(args.screenshot)
        if not args.results:
            check_fixture_page(checks, driver, folder, downloads)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    if checks.failures == 0:
        print("all checks passed")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
