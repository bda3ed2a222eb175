"""The job table's reader: what a spreadsheet writes is read (CSV, TSV, ";", CRLF, a byte order
mark, quoted fields with separators and doubled quotes, columns in any order, comments); every
fault is reported with its row, all at once, before anything runs."""

import contextlib
import io
import os
import tempfile
import unittest

from wavepick_batch.base import Refusal
from wavepick_batch.table import IRONSIFT, WAVEPICK, read_table

HEADER = "star,model,xi,abund,w1,w2,code,ewmin,result"
ROW = "HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel"
NAME_ADVICE = ('use letters, digits, ".", "_", "+" and "-" (no blanks, no "/", not starting '
               'with "-" or ".", at most 60 characters)')
IRONSIFT_HEADER = "star,ref,mode,threshold,clip"


def tabs(text: str) -> str:
    return text.replace(",", "\t")


class TableCase(unittest.TestCase):
    def setUp(self) -> None:
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)
        self.previous = os.getcwd()
        os.chdir(self.folder.name)
        self.addCleanup(os.chdir, self.previous)

    def read(self, data: bytes | str):
        """The table read from table.csv: (table or None, the lines on standard error, the
        refusal's text or None)."""
        with open("table.csv", "wb") as handle:
            handle.write(data.encode() if isinstance(data, str) else data)
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            try:
                return read_table("table.csv"), errors.getvalue().splitlines(), None
            except Refusal as refusal:
                return None, errors.getvalue().splitlines(), str(refusal)


class AcceptedTables(TableCase):
    def test_tables_a_spreadsheet_writes(self) -> None:
        cases = [  # (text, number of rows)
            (f"{HEADER}\n{ROW}\n", 1),
            (f"{tabs(HEADER)}\r\n{tabs(ROW)}\r\n", 1),
            (b"\xef\xbb\xbf" + f"{HEADER}\r\n{ROW}\r\n".encode(), 1),
            (f"{HEADER.replace(',', ';')}\n{ROW.replace(',', ';')}\n", 1),
            (f"# survey, first night\n\n{HEADER}\n{ROW}\n# HD123 Fe II follows\n\n"
             "HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.01,10.0,fe2.sel\n", 2),
            # Numbers are not judged by the table reader: 1.2D0 is wavepick's to read.
            (f"{HEADER}\nHD123,t05750g444x+020m0,1.2D0,7.50,5000,5050,26.00,10.0,fe1.sel\n", 1),
            # A quoted field may hold the separator: it is one field.
            ("star;model;xi;abund;w1;w2;code;ewmin;result\n"
             'HD123;t05750g444x+020m0;"1.2";7.50;5000;5050;26.00;10.0;"fe1.sel"\n', 1),
            (f"{IRONSIFT_HEADER}\nHD123,SUN,i,120,\nHD123,,w,,2.5\nHD123,,c,,\n", 3),
        ]
        for text, count in cases:
            with self.subTest(text=text):
                table, errors, refusal = self.read(text)
                self.assertIsNone(refusal, errors)
                self.assertEqual(len(table.rows), count)

    def test_columns_are_taken_by_their_names(self) -> None:
        table, _, _ = self.read('Result,EWMIN,Code,W2,W1,Abund,XI,Model,Star\n'
                                '"fe1.sel", 10.0 ,26.00,5050,5000,7.50,1.2,"t05750g444x+020m0",HD123')
        self.assertIs(table.kind, WAVEPICK)
        row = table.rows[0]
        self.assertEqual(row.values, dict(zip(HEADER.split(","), ROW.split(","))))
        self.assertEqual((row.line, row.number, row.key), (2, 1, "HD123/fe1.sel"))
        self.assertEqual(WAVEPICK.arguments(row),
                         ["5000", "5050", "26.00", "t05750g444x+020m0", "1.2", "7.50", "10.0",
                          "fe1.sel"])

    def test_ironsift_rows_are_named_by_star_reference_and_mode(self) -> None:
        table, _, _ = self.read(f"{IRONSIFT_HEADER}\nHD123,SUN,i,120,\nHD123,,w,,2.5\n")
        self.assertIs(table.kind, IRONSIFT)
        self.assertEqual([row.key for row in table.rows], ["HD123/HD123~SUN_i", "HD123/HD123_w"])


class RefusedTables(TableCase):
    def test_faults_are_reported_with_their_row(self) -> None:
        cases = [  # (text, the line on standard error or the refusal)
            (f"star,model\n{ROW}\n",
             'table.csv: row 1: the header has 2 columns separated by ","; it must name the 9 '
             f"columns {HEADER}"),
            (f"{tabs('star,model')}\n{ROW}\n",
             "table.csv: row 1: the header has 2 columns separated by tabs; it must name the 9 "
             f"columns {HEADER}"),
            (f"star,model,xi,abund,w1,w2,species,ewmin,result\n{ROW}\n",
             f'table.csv: row 1: unknown column "species" in the header; the columns are {HEADER}'),
            (f"star,model,xi,abund,w1,w2,code,star,result\n{ROW}\n",
             'table.csv: row 1: column "star" appears twice in the header'),
            (f"{HEADER}\n{ROW}\nSUN,t05777g444x+000m0,1.0,7.45,5000,5050,26.00,10.0\n",
             'table.csv: row 3: 8 columns separated by ",", the header has 9'),
            ("star;model;xi;abund;w1;w2;code;ewmin;result\n"
             "HD123;t05750g444x+020m0;1,2;7.50;5000;5050;26.00;10.0;fe1.sel\n",
             'table.csv: row 2: column xi is "1,2": write the number with a decimal point'),
            # The quoted separator is part of the field, not a tenth column.
            (f'{HEADER}\n"HD,123",t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n',
             f'table.csv: row 2: column star is "HD,123": {NAME_ADVICE}'),
            (f'{HEADER}\n"HD""123",t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n',
             f'table.csv: row 2: column star is "HD"123": {NAME_ADVICE}'),
            (f'{HEADER}\nHD123,"t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n',
             "table.csv: row 2: a quoted field is not closed on its line"),
            (f"{HEADER}\nHD123,,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n",
             "table.csv: row 2: column model is empty"),
            (f"{HEADER}\n../HD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n",
             f'table.csv: row 2: column star is "../HD123": {NAME_ADVICE}'),
            (f"{HEADER}\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,--help\n",
             f'table.csv: row 2: column result is "--help": {NAME_ADVICE}'),
            (f"{HEADER}\n{'S' * 61},t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n",
             f'table.csv: row 2: column star is "{"S" * 61}": {NAME_ADVICE}'),
            # Names the batch uses itself.
            (f"{HEADER}\n{ROW}\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.01,10.0,fe1.sel.log\n",
             'table.csv: row 3: result "fe1.sel.log" ends with ".log", the ending of the console '
             "output the batch keeps beside each result"),
            (f"{HEADER}\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,stderr.txt\n",
             'table.csv: row 2: result "stderr.txt" is the name of a file the run needs for itself '
             "(batch-run.done, ewtemp.csv, lines.tmp, stderr.txt, widfiles.lst, winput.in)"),
            (f"{HEADER}\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,batch-run.done\n",
             'table.csv: row 2: result "batch-run.done" is the name of a file the run needs for '
             "itself (batch-run.done, ewtemp.csv, lines.tmp, stderr.txt, widfiles.lst, winput.in)"),
            (f"{HEADER}\njoblog.tsv,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,fe1.sel\n",
             'table.csv: row 2: star "joblog.tsv" is the name of a file the batch keeps for itself '
             "(batch-run.done, decisions.csv, index.html, joblog.tsv, provenance.json, stderr.txt, summary.csv)"),
            (f"{HEADER}\nHD123,t05750g444x+020m0,1.2,7.50,5000,5050,26.00,10.0,t05750g444x+020m0\n",
             'table.csv: row 2: result "t05750g444x+020m0" is the name of the row\'s model'),
            (f"{HEADER}\n{ROW}\n\n{ROW}\n",
             "table.csv: row 4: star HD123 with result fe1.sel is already row 2: each row needs "
             "its own result"),
            ("\n# nothing\n",
             f"table.csv: no header: the first row must name the columns {HEADER} (wavepick) or "
             f"{IRONSIFT_HEADER} (ironsift)"),
            (f"{HEADER}\n", "table.csv: no data rows below the header"),
            # ironsift tables
            (f"{IRONSIFT_HEADER}\nHD123,,x,,\n",
             'table.csv: row 2: column mode is "x": use i (with a threshold), w or c (with a clip '
             "or none)"),
            (f"{IRONSIFT_HEADER}\nHD123,,w,120,\n",
             "table.csv: row 2: column threshold is for mode i only; leave it empty in mode w"),
            (f"{IRONSIFT_HEADER}\nHD123,,i,,2.5\n",
             "table.csv: row 2: column clip is for modes w and c only; leave it empty in mode i"),
            (f"{IRONSIFT_HEADER}\nHD123,,i,lots,\n",
             'table.csv: row 2: column threshold is "lots": write a number above 0 (digits and a '
             "decimal point)"),
            (f"{IRONSIFT_HEADER}\nHD123,,c,,-1\n",
             'table.csv: row 2: column clip is "-1": write a number above 0 (digits and a decimal '
             "point)"),
            (f"{IRONSIFT_HEADER}\nHD123,,c,,0x10\n",
             'table.csv: row 2: column clip is "0x10": write a number above 0 (digits and a '
             "decimal point)"),
            (f"{IRONSIFT_HEADER}\nHD123,,i,120,\nHD123,,i,100,\n",
             "table.csv: row 3: star HD123 with mode i is already row 2: each row needs its own "
             "result"),
            (f"{IRONSIFT_HEADER}\nHD123,SUN,c,,\nHD123,SUN,c,,2\n",
             "table.csv: row 3: star HD123 with mode c and reference SUN is already row 2: each "
             "row needs its own result"),
            (f"{IRONSIFT_HEADER}\nsummary.csv,,i,120,\n",
             'table.csv: row 2: star "summary.csv" is the name of a file the batch keeps for '
             "itself (batch-run.done, decisions.csv, index.html, joblog.tsv, provenance.json, stderr.txt, summary.csv)"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                table, errors, refusal = self.read(text)
                self.assertIsNone(table)
                self.assertIn(message, errors + [refusal])

    def test_every_fault_is_reported_at_once(self) -> None:
        _, errors, refusal = self.read(f"{HEADER}\nA,m,,7.5,5000,5050,26.00,10.0,a.sel\n"
                                       "B,m,1.0,7.5,5000,5050,26.00,10.0,b.sel.log\n")
        self.assertEqual(errors, [
            "table.csv: row 2: column xi is empty",
            'table.csv: row 3: result "b.sel.log" ends with ".log", the ending of the console '
            "output the batch keeps beside each result"])
        self.assertEqual(refusal, "table.csv: 2 errors; nothing was run")

    def test_files_that_are_not_a_table(self) -> None:
        utf16 = f"{HEADER}\n{ROW}\n".encode("utf-16")
        cases = [
            (utf16, 'table.csv: the table is UTF-16 text (as a spreadsheet saves "Unicode text"); '
                    "save it as CSV UTF-8 or plain CSV"),
            (f"{HEADER}\n".encode() + b"HD\xe9,m,1,7.5,5000,5050,26.00,10.0,a.sel\n",
             "table.csv: row 2: byte 0xe9 is not UTF-8 text; save the table as CSV UTF-8"),
        ]
        for data, message in cases:
            with self.subTest(message=message):
                self.assertEqual(self.read(data)[2], message)
        with self.assertRaises(Refusal) as refused:
            read_table("nowhere.csv")
        self.assertEqual(str(refused.exception),
                         "cannot read the table nowhere.csv: No such file or directory")
        self.assertFalse(refused.exception.about_table)


if __name__ == "__main__":
    unittest.main()
