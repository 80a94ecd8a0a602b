#!/usr/bin/env python3
"""ranker-standings' formats read by standard parsers: JSON by json, CSV by
csv, and the web page by a real browser (headless Chromium, its DOM parsed
by html.parser). On the example game and on generated games with every byte
in names, each format has one entry per record with the same texts.

Usage: standard_parsers_test.py RANKER_STANDINGS EXAMPLE_DIR
Chromium is taken from $CHROMIUM, or chromium on PATH.
"""
import csv
import html.parser
import io
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

# The glyphs of the bytes below 0x20 and of 0x7F; 0x20-0x7E are ASCII and
# 0x80-0xFE as Python's cp437 has them; 0xFF shows as a blank, like 0x00.
LOW_GLYPHS = "\u0020☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyphs(data):
    out = []
    for b in data:
        if b < 0x20:
            out.append(LOW_GLYPHS[b])
        elif b == 0x7F:
            out.append("⌂")
        elif b == 0xFF:
            out.append(" ")
        else:
            out.append(bytes([b]).decode("cp437"))
    return "".join(out)


def run(binary, fmt, directory, *more):
    result = subprocess.run([binary, "--format=" + fmt, *more, directory], capture_output=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError(f"{fmt} in {directory}: exit {result.returncode}: {result.stderr!r}")
    if result.stderr:
        raise AssertionError(f"{fmt} in {directory}: wrote to standard error: {result.stderr!r}")
    return result.stdout


class Cells(html.parser.HTMLParser):
    """The texts of the cells of each row of the table's body."""

    def __init__(self):
        super().__init__()
        self.rows, self.in_body, self.cell = [], False, None

    def handle_starttag(self, tag, attrs):
        if tag == "tbody":
            self.in_body = True
        elif tag == "tr" and self.in_body:
            self.rows.append([])
        elif tag == "td" and self.in_body:
            self.cell = []

    def handle_endtag(self, tag):
        if tag == "tbody":
            self.in_body = False
        elif tag == "td" and self.cell is not None:
            self.rows[-1].append("".join(self.cell))
            self.cell = None

    def handle_data(self, data):
        if self.cell is not None:
            self.cell.append(data)


def chromium_dom(page_bytes, work, width=1280):
    """The page's DOM as Chromium has it, laid out in a window `width` pixels wide."""
    browser = os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        raise AssertionError("no chromium on PATH (scripts/run-tests installs it)")
    page = os.path.join(work, "standings.html")
    with open(page, "wb") as f:
        f.write(page_bytes)
    profile = tempfile.mkdtemp(dir=work)
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile,
             f"--window-size={width},900", "--hide-scrollbars"]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium will not start as root without it
    dom = subprocess.run([browser, *flags, "--dump-dom", "file://" + page], capture_output=True, timeout=120)
    if dom.returncode != 0 or not dom.stdout:
        raise AssertionError(f"chromium: exit {dom.returncode}: {dom.stderr[-2000:]!r}")
    return dom.stdout.decode("utf-8")


def chromium_rows(page_bytes, work):
    cells = Cells()
    cells.feed(chromium_dom(page_bytes, work))
    return cells.rows


class Accessibility(html.parser.HTMLParser):
    """The header cells' scope, and the text a screen reader meets in stars."""

    def __init__(self):
        super().__init__()
        self.header_scopes, self.star_spans, self.unhidden_stars = [], 0, 0
        self.open = []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        self.open.append(attrs)
        if tag == "th":
            self.header_scopes.append(attrs.get("scope"))
        if "stars" in (attrs.get("class") or "").split():
            self.star_spans += 1

    def handle_endtag(self, tag):
        self.open.pop()

    def handle_data(self, data):
        if "\u2605" in data and not any(a.get("aria-hidden") == "true" for a in self.open):
            self.unhidden_stars += 1


def shown_title(title, stars):
    """The title cell's text: stars drawn as stars (a long run as one and its
    count), a hidden count for the ladder's asterisks."""
    if stars > 0:
        return title + " " + ("\u2605" * stars if stars <= 10 else f"\u2605\u00d7{stars}")
    words = title.rstrip("*")
    asterisks = len(title) - len(words)
    if asterisks == 0:
        return title
    return words + "\u2605" * asterisks + f", {asterisks} star" + ("s" if asterisks > 1 else "")


def check(binary, directory, work):
    document = json.loads(run(binary, "json", directory).decode("utf-8"))
    players = document["players"]
    assert isinstance(document["pointsPerRank"], (int, float)), document["pointsPerRank"]
    rows = list(csv.reader(io.StringIO(run(binary, "csv", directory).decode("utf-8"), newline="")))
    assert rows[0] == ["name", "points", "pointsText", "rank", "title", "stars"], rows[0]
    assert len(rows) - 1 == len(players), (len(rows) - 1, len(players))
    cells = chromium_rows(run(binary, "html", directory), work)
    assert len(cells) == len(players), (len(cells), len(players))
    for i, (p, row, cell) in enumerate(zip(players, rows[1:], cells), start=1):
        where = f"{directory}, entry {i}"
        assert p["name"] == glyphs(bytes.fromhex(p["nameBytes"])), where
        assert isinstance(p["points"], (int, float)) and isinstance(p["rank"], (int, float)), where
        assert isinstance(p["stars"], int) and (p["stars"] > 0) == p["title"].endswith(" Star General"), where
        if p["stars"] > 0:
            assert p["title"] == f"{p['rank'] - 15:g} Star General" or p["rank"] >= 1e7, where
        # The same numbers, written the same way in both.
        assert float(row[1]) == p["points"] and float(row[3]) == p["rank"], (where, row, p)
        # A name a spreadsheet would take for a formula is written with a leading apostrophe.
        csv_name = "'" + p["name"] if p["name"][:1] in ("=", "+", "-", "@") else p["name"]
        assert row[0] == csv_name and row[2] == p["pointsText"] and row[4:] == [p["title"], str(p["stars"])], (
            where, row, p)
        assert cell == [str(i), p["name"], p["pointsText"], shown_title(p["title"], p["stars"])], (where, cell, p)
    check_sorted(binary, directory, players)
    return len(players)


def contrast(a, b):
    """WCAG's contrast ratio of two colours #rrggbb."""
    def luminance(colour):
        channels = [int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5)]
        r, g, b = [c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4 for c in channels]
        return 0.2126 * r + 0.7152 * g + 0.0722 * b
    high, low = sorted([luminance(a), luminance(b)], reverse=True)
    return (high + 0.05) / (low + 0.05)


def check_contrast(page):
    """Every text colour of the light scheme, the dark one and print against
    the body's background in the same scheme: at least 4.5:1. (The rules for
    narrow screens set no colour.)"""
    style = page[page.index("<style>"):page.index("</style>")]
    schemes = [block for block in re.split(r"@media", style) if not block.lstrip().startswith("(max-width")]
    assert len(schemes) == 3, len(schemes)
    for scheme in schemes:
        background = re.search(r"body \{[^}]*background: (#[0-9a-f]{6})", scheme).group(1)
        for colour in re.findall(r"(?<![-\w])color: (#[0-9a-f]{6})", scheme):
            assert contrast(colour, background) >= 4.5, (colour, background, contrast(colour, background))
        # Borders are not text; the scheme must set a text colour at all.
        assert re.search(r"(?<![-\w])color: #", scheme), scheme[:80]


def check_sorted(binary, directory, players):
    """--sort=points against the rule: most points first, equal points in
    file order; the place is one more than the count of entries with more
    points, and the entry is the record's number in the file."""
    by_points = json.loads(run(binary, "json", directory, "--sort=points").decode("utf-8"))["players"]
    expected = sorted(range(len(players)), key=lambda k: (-players[k]["points"], k))
    assert [p["entry"] for p in by_points] == [k + 1 for k in expected], directory
    for p in by_points:
        unsorted = players[p["entry"] - 1]
        assert {k: v for k, v in p.items() if k not in ("place", "entry")} == unsorted, (directory, p)
        assert p["place"] == 1 + sum(q["points"] > p["points"] for q in players), (directory, p)


def check_page(binary, example):
    """The example game's page: contrast, header cells with a scope, and no
    star that a screen reader would read. (Its layout on phones and
    desktops: page_layout_test.py.)"""
    page = run(binary, "html", example)
    check_contrast(page.decode("utf-8"))
    a11y = Accessibility()
    a11y.feed(page.decode("utf-8"))
    assert a11y.header_scopes == ["col"] * 4, a11y.header_scopes
    assert a11y.star_spans > 0 and a11y.unhidden_stars == 0, (a11y.star_spans, a11y.unhidden_stars)


def generated_game(directory, rng):
    os.makedirs(directory)
    with open(os.path.join(directory, "VXM.CFG"), "wb") as f:
        f.write(b"x\r\n" * 24 + rng.choice([b"10\r\n", b"100\r\n", b"2.5\r\n", b"-7\r\n"]))
    usable = [b for b in range(1, 256) if b not in (0x0A, 0x0D, 0x1A, ord(","), ord('"'))]
    records = []
    for _ in range(rng.randrange(1, 300)):
        name = bytes(rng.choice(usable) for _ in range(rng.choice([1, 5, 17, 18, 40, 120])))
        if rng.random() < 0.1:
            name = b'"' + name + b", with a comma\""
        points = rng.choice([str(rng.randrange(-500, 2500)), "-0", "1.5", "3E5", "-2.25"])
        records.append(points.encode() + b"," + name + b"\r\n")
    with open(os.path.join(directory, "WINNERS.VXM"), "wb") as f:
        f.write(b"".join(records))


def main():
    binary, example = sys.argv[1], sys.argv[2]
    rng = random.Random(19)
    if not (os.environ.get("CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")):
        print("skipped: no chromium on PATH (scripts/run-tests installs it), which reads the page")
        return 77
    with tempfile.TemporaryDirectory() as work:
        total = check(binary, example, work)
        check_page(binary, example)
        for n in range(6):
            game = os.path.join(work, f"game{n}")
            generated_game(game, rng)
            total += check(binary, game, work)
    print(f"{total} entries agree in JSON, CSV and the page as Chromium shows it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
