"""Stamps and the install of results: a stamp matches only a successful run of the same row whose
inputs and results are as they were (also through the short form the cache keeps); results go in
all together or not at all; only the batch's own leftovers are removed."""

import os
import tempfile
import unittest
from pathlib import Path

from wavepick_batch.base import STAMP_NAME, Settings
from wavepick_batch.folders import HeldFolder, remove_temporaries, temporary_name
from wavepick_batch.inputs import FileJudge, fingerprint
from wavepick_batch.install import install_together
from wavepick_batch.rows import Row
from wavepick_batch.stamps import StampCache, shorten, stamp_matches, write_stamp
from wavepick_batch.table import IRONSIFT


class Folder(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)


class StampMatching(Folder):
    def setUp(self) -> None:
        super().setUp()
        stars = self.root / "stars"
        stars.mkdir()
        for name in ("HD123.wdt", "params.dat"):
            (stars / name).write_text(f"{name}\n")
        self.settings = Settings(runs=str(self.root / "runs"), results=str(self.root / "results"),
                                 stars=str(stars), ironsift="/bin/ironsift")
        self.row = Row(IRONSIFT, 2, 1, {"star": "HD123", "ref": "", "mode": "i",
                                        "threshold": "120", "clip": ""})
        self.result = self.root / "results" / "HD123" / "HD123_i.obs"
        self.result.parent.mkdir(parents=True)
        self.result.write_text("obs\n")
        self.run_dir = self.row.run_dir(self.settings)
        os.makedirs(self.run_dir)

    def stamp(self, **changes) -> dict:
        judge = FileJudge()
        stamp = {"row": IRONSIFT.stamp_text(self.row, self.settings), "status": 0,
                 "state": "done", "line": 2, "message": "", "kept": {},
                 "inputs": {p: judge.fingerprint(p) for p in IRONSIFT.inputs(self.row,
                                                                             self.settings)},
                 "outputs": {str(self.result): fingerprint(str(self.result))}}
        stamp.update(changes)
        return stamp

    def matches(self, stamp) -> bool:
        return stamp_matches(self.row, self.settings, stamp, FileJudge())

    def test_what_makes_a_stamp_stale(self) -> None:
        self.assertTrue(self.matches(self.stamp()))
        self.assertTrue(self.matches(shorten(self.stamp())))
        other = Settings(**dict(self.settings.to_json(), ironsift="/other/ironsift"))
        cases = [  # (what, stamp)
            ("a failed run", self.stamp(status=1)),
            ("no stamp", None),
            ("no result", self.stamp(outputs={})),
            ("another program", self.stamp(row=IRONSIFT.stamp_text(self.row, other))),
            ("an input fewer", self.stamp(inputs={})),
            ("a short stamp of another row",
             dict(shorten(self.stamp()), row_digest="0" * 40)),
        ]
        for what, stamp in cases:
            with self.subTest(what):
                self.assertFalse(self.matches(stamp))

    def test_a_changed_file_is_judged_by_its_content(self) -> None:
        stamp = self.stamp()
        wdt = Path(self.settings.stars, "HD123.wdt")
        os.utime(wdt, ns=(1, 1))  # touched, same content
        self.assertTrue(self.matches(stamp))
        wdt.write_text("HD123.wdX\n")  # same size, other content
        self.assertFalse(self.matches(stamp))

    def write(self, stamp: dict) -> None:
        with HeldFolder.open(self.run_dir) as run:
            self.assertTrue(write_stamp(run.fd, stamp))

    def test_a_short_stamp_whose_result_changed_asks_the_stamp_itself(self) -> None:
        full = self.stamp()
        self.write(full)
        short = shorten(full)
        os.utime(self.result, ns=(1, 1))  # the result's times differ from the short stamp
        self.assertTrue(self.matches(short))
        self.result.write_text("OBS\n")
        self.assertFalse(self.matches(short))

    def test_the_cache_keeps_a_stamp_until_its_file_changes(self) -> None:
        self.write(self.stamp())
        cache = StampCache(self.settings.runs)
        self.assertEqual(cache.read(self.run_dir)["row"], self.stamp()["row"])
        cache.save()
        again = StampCache(self.settings.runs)
        self.assertTrue(again.read(self.run_dir)["short"])
        self.assertTrue(self.matches(again.read(self.run_dir)))
        os.unlink(os.path.join(self.run_dir, STAMP_NAME))
        self.assertIsNone(again.read(self.run_dir))


class InstallTogether(Folder):
    def setUp(self) -> None:
        super().setUp()
        for name in ("run", "results"):
            (self.root / name).mkdir()
        self.run = HeldFolder.open(str(self.root / "run"))
        self.results = HeldFolder.open(str(self.root / "results"))
        self.addCleanup(self.run.close)
        self.addCleanup(self.results.close)

    def test_the_targets_are_all_new(self) -> None:
        for name in ("a", "b"):
            (self.root / "run" / name).write_text(f"new {name}\n")
            (self.root / "results" / name).write_text("old\n")
        self.assertIsNone(install_together(self.run, self.results, [("a", "a"), ("b", "b")]))
        self.assertEqual([(self.root / "results" / n).read_text() for n in "ab"],
                         ["new a\n", "new b\n"])
        self.assertEqual(sorted(os.listdir(self.root / "results")), ["a", "b"])

    def test_a_failed_copy_leaves_every_target_old(self) -> None:
        (self.root / "run" / "a").write_text("new\n")
        (self.root / "results" / "a").write_text("old\n")
        problem = install_together(self.run, self.results, [("a", "a"), ("missing", "b")])
        self.assertEqual(problem, f"cannot write {self.root / 'run' / 'missing'}: No such file or "
                                  "directory")
        self.assertEqual((self.root / "results" / "a").read_text(), "old\n")
        self.assertEqual(sorted(os.listdir(self.root / "results")), ["a"])

    def test_a_link_in_the_results_is_replaced_not_followed(self) -> None:
        (self.root / "run" / "a").write_text("new\n")
        (self.root / "elsewhere").write_text("kept\n")
        (self.root / "results" / "a").symlink_to(self.root / "elsewhere")
        self.assertIsNone(install_together(self.run, self.results, [("a", "a")]))
        self.assertEqual((self.root / "elsewhere").read_text(), "kept\n")
        self.assertFalse((self.root / "results" / "a").is_symlink())
        self.assertEqual((self.root / "results" / "a").read_text(), "new\n")

    def test_only_the_batchs_own_leftovers_go(self) -> None:
        folder = self.root / "results"
        names = [temporary_name("fe1.sel"), temporary_name("fe1.sel", old=True),
                 ".fe1.sel.12.tmp", ".fe2.sel.12.tmp", ".fe1.sel.x.tmp", "fe1.sel"]
        for name in names:
            (folder / name).write_text("")
        remove_temporaries(self.results.fd, ["fe1.sel"])
        self.assertEqual(sorted(os.listdir(folder)), [".fe1.sel.x.tmp", ".fe2.sel.12.tmp", "fe1.sel"])


if __name__ == "__main__":
    unittest.main()
