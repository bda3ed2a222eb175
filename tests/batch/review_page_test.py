#!/usr/bin/env python3
"""The review page's escaping and rows, and decisions.csv read back.

A star name and a comment holding <, &, " and quotes of HTML reach the page only as text (the
page parsed back gives them unchanged and no element or attribute comes from them); the page
refers to nothing outside the results folder; decisions files are read back by star,
reference and mode, and faulty ones are refused with their line.
"""

import html.parser
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "scripts"))

from wavepick_batch.decisions import (  # noqa: E402
    DECISION_COLUMNS, Decision, DecisionsError, read_decisions)
from wavepick_batch.review_page import (  # noqa: E402
    IRONSIFT_COLUMNS, Page, flagged_first, ironsift_page_rows, render_page)

NASTY = 'HD<b>&amp;"x\'</td><script>alert(1)</script>'


class Parsed(html.parser.HTMLParser):
    """Every element with its attributes, the text of each cell, and the scripts' sources."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.elements, self.cells, self.scripts = [], [], []
        self._in = None

    def handle_starttag(self, tag, attrs):
        self.elements.append((tag, dict(attrs)))
        if tag in ("td", "script"):
            self._in = tag
            (self.cells if tag == "td" else self.scripts).append("")

    def handle_endtag(self, tag):
        self._in = None

    def handle_data(self, data):
        if self._in == "td":
            self.cells[-1] += data
        elif self._in == "script":
            self.scripts[-1] += data


def summary(star, mode="c", flags="", ref="", **more):
    row = {"star": star, "ref": ref, "mode": mode, "threshold": "", "clip": "2.5",
           "state": "done", "slope_unit": "eV", "flags": flags, "fe1_n_before": "40",
           "fe1_n_after": "38", "feii_minus_fei": "0.2", "feii_minus_fei_err": "0.04"}
    row.update(more)
    return row


class Page_(unittest.TestCase):
    def make(self, folder, entries, decisions=None):
        rows = ironsift_page_rows(entries, folder, decisions or {})
        page = Page("Survey <&>", IRONSIFT_COLUMNS, rows, True,
                    {"wavepick-batch": "1.0.0", "ironsift": 'ironsift "1" <x>'})
        parsed = Parsed()
        parsed.feed(render_page(page))
        return rows, parsed

    def test_names_and_comments_stay_text(self):
        with tempfile.TemporaryDirectory() as folder:
            entries = [(1, "N_c", summary(NASTY, ref=NASTY))]
            decisions = {(NASTY, NASTY, "c"): Decision(NASTY, NASTY, "c", "drop", NASTY)}
            rows, parsed = self.make(folder, entries, decisions)
        self.assertIn(NASTY, parsed.cells)                   # the star's cell, as text
        tags = [tag for tag, _ in parsed.elements]
        self.assertNotIn("b", tags)
        self.assertEqual(tags.count("script"), 1)            # the page's own script only
        row = next(attrs for tag, attrs in parsed.elements if tag == "tr" and "data-star" in attrs)
        self.assertEqual((row["data-star"], row["data-ref"]), (NASTY, NASTY))
        comment = next(attrs for tag, attrs in parsed.elements
                       if tag == "input" and attrs.get("class") == "comment")
        self.assertEqual(comment["value"], NASTY)
        chosen = [attrs["value"] for tag, attrs in parsed.elements
                  if tag == "option" and "selected" in attrs]
        self.assertEqual(chosen, ["drop"])
        body = next(attrs for tag, attrs in parsed.elements if tag == "body")
        self.assertEqual(body["data-ironsift-version"], 'ironsift "1" <x>')

    def test_files_that_exist_are_linked_inside_the_results(self):
        with tempfile.TemporaryDirectory() as folder:
            Path(folder, "HD1").mkdir()
            for name in ("HD1_c.png", "HD1_c.obs", "HD1_c.log", "HD1_c.stats.csv"):
                Path(folder, "HD1", name).write_text("x")
            entries = [(1, "HD1_c", summary("HD1")), (2, "HD2_c", summary("HD2", flags="few-fe2"))]
            rows, parsed = self.make(folder, entries)
        links = [attrs["href"] for tag, attrs in parsed.elements if tag == "a"]
        self.assertEqual(sorted(links), sorted(["HD1/HD1_c.png", "HD1/HD1_c.obs",
                                                "HD1/HD1_c.stats.csv", "HD1/HD1_c.log"]))
        images = [attrs["src"] for tag, attrs in parsed.elements if tag == "img"]
        self.assertEqual(images, ["HD1/HD1_c.png"])
        # Nothing from elsewhere: no URL with a scheme or a path out of the folder.
        for tag, attrs in parsed.elements:
            for name in ("href", "src"):
                if name in attrs:
                    self.assertNotRegex(attrs[name], r"^(\w+:|/|\.\.)")
        self.assertNotIn("link", [tag for tag, _ in parsed.elements])
        self.assertEqual([r.star for r in flagged_first(rows)], ["HD2", "HD1"])


class Decisions(unittest.TestCase):
    def write(self, folder, text):
        path = os.path.join(folder, "decisions.csv")
        Path(path).write_bytes(text.encode())
        return path

    def test_read_back(self):
        header = ",".join(DECISION_COLUMNS)
        text = ("\ufeff" + header + "\r\n"
                f'"HD1","","c","re-screen","a ""quoted"", <b> & comment","Ann","2026-01-01T00:00:00Z","1","1"\r\n'
                '"HD1","SUN","i","keep","","Ann","t","1","1"\r\n'
                '"HD1","","c","drop","changed my mind","Ann","t2","1","1"\r\n'
                ',,,,,,,,\r\n')
        with tempfile.TemporaryDirectory() as folder:
            found = read_decisions(self.write(folder, text))
        self.assertEqual(sorted(found), [("HD1", "", "c"), ("HD1", "SUN", "i")])
        self.assertEqual((found["HD1", "", "c"].decision, found["HD1", "", "c"].comment),
                         ("drop", "changed my mind"))
        with tempfile.TemporaryDirectory() as folder:
            found = read_decisions(self.write(folder, "star,mode,decision,comment\nHD1,c,re-screen,"
                                                      '"a ""q"", <b> & x"\n'))
        self.assertEqual(found["HD1", "", "c"].comment, 'a "q", <b> & x')

    def test_faults(self):
        cases = [("", "empty"), ("star,decision\n", "line 1: the header has no column mode"),
                 ("star,mode,decision\nHD1,c,maybe\n", 'line 2: decision "maybe"'),
                 ("star,mode,decision\nHD1,c\n", "line 2: 2 fields")]
        with tempfile.TemporaryDirectory() as folder:
            for text, message in cases:
                with self.subTest(text):
                    with self.assertRaises(DecisionsError) as caught:
                        read_decisions(self.write(folder, text))
                    self.assertIn(message, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
