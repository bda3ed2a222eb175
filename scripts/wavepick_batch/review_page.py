"""RESULTS/index.html: one static page to look through every row of a batch.

The page works from the results folder alone, opened as a file: its script and style are in it,
and it loads nothing but the pictures beside it. It is a view of summary.csv: a table of every
row (flagged rows first) that sorts by any column and filters by flag, a thumbnail that opens
each picture, links to each row's files, and for ironsift tables a decision (keep, re-screen,
drop) and a comment per row, which the page saves as decisions.csv through a download (the
browser's own save; there is no server). Every name and value placed in the page is escaped.
"""

from __future__ import annotations

import dataclasses
import functools
import html
import os
import urllib.parse

from .decisions import DECISION_COLUMNS, DECISIONS, Decision
from .summary_flags import FLAG_ORDER



# A page of 10,000 rows repeats its names and values many times: each is escaped once.
@functools.lru_cache(maxsize=1 << 16)
def _escaped(text: str) -> str:
    return html.escape(text, quote=True)


def esc(text: object) -> str:
    return _escaped(str(text))


@functools.lru_cache(maxsize=1 << 16)
def href(relative_path: str) -> str:
    """A path below the results folder as a link: each part percent-encoded, then escaped."""
    return esc("/".join(urllib.parse.quote(part) for part in relative_path.split("/")))


@dataclasses.dataclass
class Cell:
    text: str
    sort: str = ""       # the value the column sorts by (a number sorts as one); text if empty
    title: str = ""      # shown on hover


@dataclasses.dataclass
class PageRow:
    number: int                       # the data row (--task N, the Slurm array task)
    star: str
    ref: str
    mode: str
    cells: list[Cell]
    flags: list[str]
    picture: str | None = None        # path below the results folder
    links: list[tuple[str, str]] = dataclasses.field(default_factory=list)  # (label, path)
    decision: Decision | None = None  # the one saved before, shown again


@dataclasses.dataclass
class Page:
    title: str
    columns: list[str]               # the titles of the cells
    rows: list[PageRow]
    decisions: bool                  # a decision and a comment per row (ironsift tables)
    versions: dict[str, str | None]  # shown in the head and saved with each decision
    notes: list[str] = dataclasses.field(default_factory=list)  # lines under the title


# ------------------------------------------------------------------ rows from the summary
def _existing(results: str, relative: str) -> bool:
    return os.path.isfile(os.path.join(results, relative))


def _n_cell(before: str, after: str) -> Cell:
    if not after and not before:
        return Cell("")
    return Cell(f"{before or '?'} \u2192 {after or '?'}", after)


def _pm_cell(value: str, error: str, t: str = "", unit: str = "") -> Cell:
    if not value:
        return Cell("")
    text = value + (f" \u00b1 {error}" if error else "") + (f" per {unit}" if unit else "")
    if t:
        text += f" (t {t})"
    return Cell(text, t or value)


def ironsift_page_rows(entries, results: str,
                       decisions: dict[tuple[str, str, str], Decision]) -> list[PageRow]:
    """entries: (data-row number, run name, summary.csv row as a dict) per table row."""
    rows = []
    for number, name, s in entries:
        folder = s["star"]
        picture = f"{folder}/{name}.png"
        links = [(label, f"{folder}/{name}{suffix}")
                 for label, suffix in ((".obs", ".obs"), (".del", ".del"),
                                       ("statistics", ".stats.csv"), ("log", ".log"))]
        links = [(label, path) for label, path in links if _existing(results, path)]
        notes = [f"{label} {s.get(key, '')}" for key, label in
                 (("exceed", "exceed"), ("no_refs", "no refs"), ("no_width", "no width"),
                  ("carried", "carried"), ("fe1_lost", "Fe I lost"), ("fe2_lost", "Fe II lost"))
                 if s.get(key, "") not in ("", "0")]
        if s.get("n_after"):
            notes.insert(0, f"all {s.get('n_before') or '?'} \u2192 {s['n_after']}")
        flags = [f for f in s.get("flags", "").split(";") if f]
        k = s.get("clip") or s.get("threshold") or ""
        cells = [
            Cell(str(number), str(number)), Cell(s["star"]), Cell(s.get("ref", "")),
            Cell(s.get("mode", "")), Cell(k, k),
            _n_cell(s.get("fe1_n_before", ""), s.get("fe1_n_after", "")),
            _n_cell(s.get("fe2_n_before", ""), s.get("fe2_n_after", "")),
            _pm_cell(s.get("feii_minus_fei", ""), s.get("feii_minus_fei_err", "")),
            _pm_cell(s.get("fe1_slope_after", ""), s.get("fe1_slope_error_after", ""),
                     s.get("fe1_slope_t_after", ""), s.get("slope_unit", "")),
            _pm_cell(s.get("fe2_slope_after", ""), s.get("fe2_slope_error_after", ""),
                     s.get("fe2_slope_t_after", ""), s.get("slope_unit", "")),
            Cell(" ".join(flags), str(len(flags)) if flags else "0"),
            Cell(s.get("state", "") + (" (by hand)" if s.get("screening") == "hand" else "")),
            Cell(", ".join(notes)),
        ]
        rows.append(PageRow(number, s["star"], s.get("ref", ""), s.get("mode", ""), cells, flags,
                            picture if _existing(results, picture) else None, links,
                            decisions.get((s["star"], s.get("ref", ""), s.get("mode", "")))))
    return rows


IRONSIFT_COLUMNS = ["row", "star", "ref", "mode", "K", "Fe I lines", "Fe II lines",
                    "Fe II \u2212 Fe I", "Fe I slope", "Fe II slope", "flags", "state", "notes"]


def wavepick_page_rows(entries, results: str) -> list[PageRow]:
    """entries: (data-row number, result name, summary.csv row as a dict) per table row."""
    rows = []
    for number, name, s in entries:
        links = [(label, f"{s['star']}/{name}{suffix}") for label, suffix in
                 (("result", ""), ("log", ".log"))]
        links = [(label, path) for label, path in links if _existing(results, path)]
        flags = ["failed"] if s.get("state") == "failed" else []
        cells = [Cell(str(number), str(number)), Cell(s["star"]), Cell(s.get("result", "")),
                 Cell(s.get("candidates", ""), s.get("candidates", "")),
                 Cell(s.get("selected", ""), s.get("selected", "")), Cell(s.get("state", ""))]
        rows.append(PageRow(number, s["star"], "", "", cells, flags, None, links))
    return rows


WAVEPICK_COLUMNS = ["row", "star", "result", "candidates", "selected", "state"]


def flagged_first(rows: list[PageRow]) -> list[PageRow]:
    return sorted(rows, key=lambda r: (not r.flags, r.number))


# ------------------------------------------------------------------ the page
STYLE = """
body { font: 14px/1.35 sans-serif; margin: 1em; color: #111; }
h1 { font-size: 1.3em; margin: 0 0 .3em; }
.notes, .versions { color: #444; margin: .2em 0; }
.bar { margin: .6em 0; display: flex; gap: 1em; flex-wrap: wrap; align-items: center; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 3px 6px; vertical-align: top; white-space: nowrap; }
td.notes, td.pm { white-space: normal; min-width: 7em; max-width: 10em; }
th { background: #eee; position: sticky; top: 0; }
th button { font: inherit; font-weight: bold; border: 0; background: none; cursor: pointer; }
th[aria-sort=ascending] button::after { content: " \\25b2"; }
th[aria-sort=descending] button::after { content: " \\25bc"; }
tr.flagged td { background: #fff4e5; }
td.flags { color: #a30; font-weight: bold; }
img.thumb { width: 160px; height: auto; display: block; }
td.files a { margin-right: .5em; }
input.comment { width: 12em; }
"""

SCRIPT = r"""
"use strict";
(function () {
  const table = document.getElementById("rows");
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);
  const flagFilter = document.getElementById("flag-filter");
  const starFilter = document.getElementById("star-filter");
  const shown = document.getElementById("shown");

  function sortValue(row, column) {
    const cell = row.cells[column];
    return cell.dataset.sort !== undefined ? cell.dataset.sort : cell.textContent.trim();
  }
  function compare(a, b) {
    if (a === "" || b === "") return (a === "") - (b === "");
    const x = Number(a), y = Number(b);
    if (!Number.isNaN(x) && !Number.isNaN(y)) return x - y;
    return a.localeCompare(b);
  }
  for (const th of table.tHead.rows[0].cells) {
    const button = th.querySelector("button");
    if (!button) continue;
    button.addEventListener("click", function () {
      const column = th.cellIndex;
      const down = th.getAttribute("aria-sort") === "ascending";
      for (const other of table.tHead.rows[0].cells) other.removeAttribute("aria-sort");
      th.setAttribute("aria-sort", down ? "descending" : "ascending");
      const ordered = Array.from(body.rows).sort(function (a, b) {
        const va = sortValue(a, column), vb = sortValue(b, column);
        if (va === "" || vb === "") return compare(va, vb);  // empty cells always last
        return down ? compare(vb, va) : compare(va, vb);
      });
      for (const row of ordered) body.appendChild(row);
    });
  }

  function applyFilter() {
    const flag = flagFilter.value, star = starFilter.value.trim().toLowerCase();
    let count = 0;
    for (const row of rows) {
      const flags = row.dataset.flags ? row.dataset.flags.split(";") : [];
      let show = flag === "all" || (flag === "flagged" && flags.length > 0) ||
                 (flag === "none" && flags.length === 0) || flags.includes(flag);
      if (star && !row.dataset.star.toLowerCase().includes(star)) show = false;
      row.hidden = !show;
      if (show) count++;
    }
    shown.textContent = count + " of " + rows.length + " rows shown";
  }
  flagFilter.addEventListener("change", applyFilter);
  starFilter.addEventListener("input", applyFilter);
  applyFilter();

  const save = document.getElementById("save");
  if (!save) return;
  const reviewer = document.getElementById("reviewer");
  const storeKey = "wavepick-batch decisions " + location.pathname;
  function remember() {
    const kept = { reviewer: reviewer.value, rows: {} };
    for (const row of rows) {
      kept.rows[row.dataset.key] = [row.querySelector("select.decision").value,
                                   row.querySelector("input.comment").value];
    }
    try { localStorage.setItem(storeKey, JSON.stringify(kept)); } catch (e) { /* no storage */ }
  }
  try {
    const kept = JSON.parse(localStorage.getItem(storeKey) || "null");
    if (kept) {
      reviewer.value = kept.reviewer || reviewer.value;
      for (const row of rows) {
        const entry = kept.rows[row.dataset.key];
        if (!entry) continue;
        row.querySelector("select.decision").value = entry[0];
        row.querySelector("input.comment").value = entry[1];
      }
    }
  } catch (e) { /* a store that cannot be read starts the page as written */ }
  table.addEventListener("change", remember);
  table.addEventListener("input", remember);
  reviewer.addEventListener("input", remember);

  function field(text) { return '"' + String(text).replace(/"/g, '""') + '"'; }
  save.addEventListener("click", function () {
    const versions = document.body.dataset;
    const lines = [DECISION_COLUMNS.join(",")];
    const now = new Date().toISOString();
    for (const row of rows) {
      const decision = row.querySelector("select.decision").value;
      const comment = row.querySelector("input.comment").value;
      if (!decision && !comment) continue;
      lines.push([row.dataset.star, row.dataset.ref, row.dataset.mode, decision, comment,
                  reviewer.value, now, versions.ironsiftVersion || "",
                  versions.batchVersion || ""].map(field).join(","));
    }
    const blob = new Blob([lines.join("\n") + "\n"], { type: "text/csv" });
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = "decisions.csv";
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });
})();
"""


def render_page(page: Page) -> str:
    flags_present = [f for f in FLAG_ORDER if any(f in r.flags for r in page.rows)]
    out = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
           # Nothing from elsewhere: only this page's own script and the pictures beside it.
           '<meta http-equiv="Content-Security-Policy" content="default-src \'none\'; '
           'img-src \'self\'; style-src \'unsafe-inline\'; script-src \'unsafe-inline\'">',
           f"<title>{esc(page.title)}</title>", f"<style>{STYLE}</style>", "</head>",
           f'<body data-ironsift-version="{esc(page.versions.get("ironsift") or "")}" '
           f'data-batch-version="{esc(page.versions.get("wavepick-batch") or "")}">',
           f"<h1>{esc(page.title)}</h1>"]
    out += [f'<p class="notes">{esc(note)}</p>' for note in page.notes]
    # A version as the program says it ("ironsift 1.0.0"), else with its name before it.
    out.append('<p class="versions">' + esc(", ".join(
        version if version and version.startswith(name) else f"{name} {version or 'unknown'}"
        for name, version in page.versions.items())) + "</p>")
    out.append('<div class="bar"><label>Flag <select id="flag-filter">'
               '<option value="all">all rows</option>'
               '<option value="flagged">flagged rows</option>'
               '<option value="none">rows without flags</option>'
               + "".join(f'<option value="{esc(f)}">{esc(f)}</option>' for f in flags_present)
               + '</select></label><label>Star <input id="star-filter" type="search"></label>'
               '<span id="shown"></span>')
    if page.decisions:
        out.append('<label>Reviewer <input id="reviewer" autocomplete="name"></label>'
                   '<button id="save" type="button">Save decisions.csv</button>')
    out.append("</div>")
    headings = list(page.columns) + ["picture", "files"]
    out.append('<table id="rows"><thead><tr>'
               + "".join(f'<th><button type="button">{esc(h)}</button></th>' for h in headings)
               + ("<th>decision</th><th>comment</th>" if page.decisions else "")
               + "</tr></thead><tbody>")
    for row in flagged_first(page.rows):
        key = f"{row.star}/{row.ref}/{row.mode}"
        attributes = (f'data-key="{esc(key)}" data-star="{esc(row.star)}" '
                      f'data-ref="{esc(row.ref)}" data-mode="{esc(row.mode)}" '
                      f'data-flags="{esc(";".join(row.flags))}"')
        cls = ' class="flagged"' if row.flags else ""
        cells = []
        for column, cell in enumerate(row.cells):
            kind = (f' class="{page.columns[column]}"' if page.columns[column] in ("flags", "notes")
                    else ' class="pm"' if "\u00b1" in cell.text else "")
            sort = f' data-sort="{esc(cell.sort)}"' if cell.sort or cell.text == "" else ""
            title = f' title="{esc(cell.title)}"' if cell.title else ""
            cells.append(f"<td{kind}{sort}{title}>{esc(cell.text)}</td>")
        if row.picture:
            cells.append(f'<td data-sort="1"><a href="{href(row.picture)}">'
                         f'<img class="thumb" src="{href(row.picture)}" '
                         f'alt="{esc(row.picture)}"></a></td>')
        else:
            cells.append('<td data-sort=""></td>')
        cells.append('<td class="files">' + "".join(
            f'<a href="{href(path)}">{esc(label)}</a>' for label, path in row.links) + "</td>")
        if page.decisions:
            chosen = row.decision.decision if row.decision else ""
            options = "".join(
                f'<option value="{esc(d)}"{" selected" if d == chosen else ""}>'
                f'{esc(d or "(none)")}</option>' for d in ("",) + DECISIONS)
            comment = row.decision.comment if row.decision else ""
            cells.append(f'<td><select class="decision" aria-label="decision">{options}'
                         f"</select></td>")
            cells.append(f'<td><input class="comment" aria-label="comment" '
                         f'value="{esc(comment)}"></td>')
        out.append(f"<tr {attributes}{cls}>" + "".join(cells) + "</tr>")
    out.append("</tbody></table>")
    script = SCRIPT.replace("DECISION_COLUMNS", _js_list(DECISION_COLUMNS))
    out += [f"<script>{script}</script>", "</body>", "</html>", ""]
    return "\n".join(out)


def _js_list(names) -> str:
    # Column names are fixed words of this module: letters, digits and "_" only.
    assert all(n.replace("_", "").isalnum() for n in names)
    return "[" + ", ".join(f'"{n}"' for n in names) + "]"
