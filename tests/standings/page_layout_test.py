#!/usr/bin/env python3
"""ranker-standings' web page laid out by a real browser (headless
Chromium) at 320, 360 and 390 CSS pixels, the widths of phones held
upright, and at 1280: the page never scrolls sideways, no word of a name or
a title and no number (entry, points, star count) is broken across lines,
a row takes a few lines (a title of 7-digit numbers four at 320 pixels), and the Points heading stands right-aligned
over its numbers. On the example game with a 200-star row and a name too
long for any phone, and on a game of 8-digit points and 7-digit star
counts.

Chromium's headless window is never narrower than 500 pixels, so the page
is laid out in an iframe of the width measured, inside a wider window.

Usage: page_layout_test.py RANKER_STANDINGS EXAMPLE_DIR [SCREENSHOT_DIR]
With SCREENSHOT_DIR (or $RANKER_PAGE_SCREENSHOTS), also writes a screenshot
of each page at 320, 390 and 1280 pixels there, to look at. Chromium is taken from $CHROMIUM, or
chromium on PATH; without it the test is skipped (exit status 77).
"""
import html
import json
import os
import shutil
import subprocess
import sys
import tempfile

WIDTHS = (320, 360, 390, 1280)
SCREENSHOT_WIDTHS = (320, 390, 1280)

# Measures the laid-out page from inside its iframe (the page itself has no
# script: the test adds this one to a copy) and writes what it found on the
# window's body. A line may break at a blank, and anywhere in a run of stars
# or a name's word too long for a phone (.long), but not inside the count of
# "★×200"; every other run of characters must stay on one line.
LAYOUT_PROBE = b"""<script>
const found = {scrolls: document.documentElement.scrollWidth > window.innerWidth,
               widest: document.documentElement.scrollWidth, broken: [], rowLines: {}};
for (const cell of document.querySelectorAll("th, td")) {
  const walker = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (parent.closest(".hidden, .long") || (parent.closest(".stars") && !parent.closest(".count"))) continue;
    for (const m of node.data.matchAll(/\\S+/g)) {
      const range = document.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      const tops = new Set([...range.getClientRects()].map(r => Math.round(r.top)));
      if (tops.size > 1) found.broken.push(m[0]);
    }
  }
}
const lineHeight = parseFloat(getComputedStyle(document.querySelector("td")).fontSize) * 1.6;
document.querySelectorAll("tbody tr").forEach((row, i) => {
  found.rowLines[i + 1] = Math.round(row.getBoundingClientRect().height / lineHeight);
});
// The right edge of a cell's text, as it is drawn.
const textRight = cell => {
  const range = document.createRange();
  range.selectNodeContents(cell);
  return Math.max(...[...range.getClientRects()].map(r => r.right));
};
const heading = [...document.querySelectorAll("thead th")].find(th => th.textContent === "Points");
found.pointsHeadingRight = textRight(heading);
found.pointsRights = [...document.querySelectorAll("td.points")].map(textRight);
parent.document.body.setAttribute("data-layout", JSON.stringify(found));
</script>
"""


class Skip(Exception):
    pass


def chromium():
    browser = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        raise Skip("no chromium on PATH (scripts/run-tests installs it): the page's layout is not checked")
    return browser


def run_chromium(work, *arguments):
    profile = tempfile.mkdtemp(dir=work)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--hide-scrollbars"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium will not start as root without it
    result = subprocess.run([chromium(), *flags, *arguments], capture_output=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"chromium: exit {result.returncode}: {result.stderr[-2000:]!r}")
    return result.stdout


def framed(page_bytes, width, height):
    """A page that shows `page_bytes` in an iframe `width` pixels wide."""
    return (b'<!DOCTYPE html><html><body style="margin:0;background:#808080">'
            b'<iframe style="border:0;display:block;background:#ffffff" width="%d" height="%d" srcdoc="'
            % (width, height) + html.escape(page_bytes.decode("utf-8"), quote=True).encode("utf-8")
            + b'"></iframe></body></html>')


def write_page(work, name, page_bytes):
    path = os.path.join(work, name)
    with open(path, "wb") as f:
        f.write(page_bytes)
    return "file://" + path


def layout(page_bytes, work, width):
    probed = page_bytes.replace(b"</body>", LAYOUT_PROBE + b"</body>")
    url = write_page(work, "framed.html", framed(probed, width, 2000))
    dom = run_chromium(work, f"--window-size={max(width, 500) + 20},900", "--dump-dom", url).decode("utf-8")
    start = dom.index('data-layout="') + len('data-layout="')
    return json.loads(html.unescape(dom[start:dom.index('"', start)]))


def screenshot(page_bytes, work, width, path):
    url = write_page(work, "shown.html", framed(page_bytes, width, 1400))
    run_chromium(work, f"--window-size={max(width, 500)},1400", "--screenshot=" + path, url)


def standings_page(binary, directory):
    result = subprocess.run([binary, "--format=html", directory], capture_output=True, timeout=120)
    if result.returncode != 0 or result.stderr:
        raise AssertionError(f"{directory}: exit {result.returncode}: {result.stderr!r}")
    return result.stdout


def game(work, name, config, winners):
    directory = os.path.join(work, name)
    os.makedirs(directory)
    with open(os.path.join(directory, "VXM.CFG"), "wb") as f:
        f.write(config)
    with open(os.path.join(directory, "WINNERS.VXM"), "wb") as f:
        f.write(winners)
    return directory


def games(example, work):
    with open(os.path.join(example, "VXM.CFG"), "rb") as f:
        config = f.read()
    with open(os.path.join(example, "WINNERS.VXM"), "rb") as f:
        winners = f.read()
    # 200 stars at 100 points per rank (rank 215), and a name that no phone
    # can show whole.
    yield "example", 3, game(work, "example", config, winners + b"21500,Two Hundred Stars\r\n1," + b"x" * 60 + b"\r\n")
    # At 10 points per rank: 1.234568E+07 points and 1234552 stars, 1E+08
    # points and 9999985 stars, and a long name beside them.
    yield "large-numbers", 4, game(work, "large-numbers", b"x\r\n" * 24 + b"10\r\n",
                                   b"12345678,Wren Ashdown\r\n99999999,Orrin Blackwater\r\n"
                                   b"12345678,Maelis of Stormreach\r\n150,Sable\r\n")


def check(name, page, work, width, most_lines):
    found = layout(page, work, width)
    where = f"{name} at {width} px"
    assert not found["scrolls"], f"{where}: the page scrolls sideways ({found['widest']} px wide)"
    assert found["broken"] == [], f"{where}: broken across lines: {found['broken']}"
    assert all(lines <= most_lines for lines in found["rowLines"].values()), f"{where}: lines of each row {found['rowLines']}"
    # Numbers are right-aligned; so is their heading, within a pixel.
    right = found["pointsRights"][0]
    assert all(abs(r - right) < 1 for r in found["pointsRights"]), f"{where}: points {found['pointsRights']}"
    assert abs(found["pointsHeadingRight"] - right) < 1, (
        f"{where}: the Points heading ends at {found['pointsHeadingRight']}, its numbers at {right}")


def main():
    binary, example = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else os.environ.get("RANKER_PAGE_SCREENSHOTS")
    try:
        chromium()
    except Skip as skip:
        print(f"skipped: {skip}")
        return 77
    checked = 0
    with tempfile.TemporaryDirectory() as work:
        for name, most_lines, directory in games(example, work):
            page = standings_page(binary, directory)
            for width in WIDTHS:
                check(name, page, work, width, most_lines)
                checked += 1
            if shots:
                os.makedirs(shots, exist_ok=True)
                for width in SCREENSHOT_WIDTHS:
                    screenshot(page, work, width, os.path.abspath(os.path.join(shots, f"{name}-{width}.png")))
    print(f"{checked} layouts: no sideways scrolling, nothing broken, the Points heading over its numbers"
          + (f"; screenshots in {shots}" if shots else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
