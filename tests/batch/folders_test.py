"""The batch's own files and folders by descriptor: what stands in their place (a link, a FIFO, a
device, a folder) is refused with what it is, never followed or waited on; a removal never leaves
its folder; the run folder's lock says why it cannot be taken."""

import errno
import fcntl
import os
import tempfile
import unittest
from pathlib import Path
from unittest import mock

from wavepick_batch import cli
from wavepick_batch.base import Refusal
from wavepick_batch.folders import HeldFolder, open_file, read_file, remove_entry, replace_file


class Folder(unittest.TestCase):
    def setUp(self) -> None:
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.root = Path(folder.name)
        self.held = HeldFolder.open(str(self.root))
        self.addCleanup(self.held.close)
        (self.root / "outside").mkdir()
        (self.root / "outside" / "file").write_text("outside\n")


class WhatStandsInThePlace(Folder):
    def test_only_a_regular_file_is_opened(self) -> None:
        cases = [  # (what, how it is made, the start of the reason)
            ("a link", lambda p: p.symlink_to(self.root / "outside" / "file"),
             "it is a symbolic link, not a regular file"),
            ("a dangling link", lambda p: p.symlink_to(self.root / "outside" / "new"),
             "it is a symbolic link, not a regular file"),
            ("a FIFO", os.mkfifo, "it is a FIFO, not a regular file"),
            ("a folder", lambda p: p.mkdir(), "it is a folder, not a regular file"),
        ]
        for what, make, reason in cases:
            for flags in (os.O_RDONLY, os.O_WRONLY | os.O_CREAT | os.O_APPEND):
                with self.subTest(what, flags=flags):
                    make(self.root / "entry")
                    with self.assertRaises(OSError) as refused:
                        os.close(open_file("entry", flags, self.held.fd))
                    self.assertTrue(refused.exception.strerror.startswith(reason),
                                    refused.exception.strerror)
                    remove_entry("entry", self.held.fd)
                    self.assertEqual(os.listdir(self.root), ["outside"])
        self.assertEqual(sorted(os.listdir(self.root / "outside")), ["file"])

    def test_a_device_is_refused(self) -> None:
        with self.assertRaises(OSError) as refused:
            os.close(open_file("null", os.O_RDONLY, os.open("/dev", os.O_RDONLY)))
        self.assertTrue(refused.exception.strerror.startswith("it is a device"))

    def test_a_replaced_file_replaces_a_link_not_its_target(self) -> None:
        (self.root / "entry").symlink_to(self.root / "outside" / "file")
        replace_file("entry", b"new\n", self.held.fd)
        self.assertEqual(read_file("entry", self.held.fd), b"new\n")
        self.assertEqual((self.root / "outside" / "file").read_text(), "outside\n")

    def test_a_held_folder_stays_the_folder_when_its_name_is_swapped(self) -> None:
        (self.root / "row").mkdir()
        row = self.held.sub("row")
        self.addCleanup(row.close)
        (self.root / "row").rename(self.root / "row.old")
        (self.root / "row").symlink_to(self.root / "outside")
        replace_file("stamp", b"x", row.fd)
        self.assertEqual((self.root / "row.old" / "stamp").read_text(), "x")
        self.assertEqual(sorted(os.listdir(self.root / "outside")), ["file"])
        with self.assertRaises(OSError) as refused:
            self.held.sub("row")
        self.assertTrue(refused.exception.strerror.startswith("it is a symbolic link, not a folder"))

    def test_removing_a_link_or_a_tree_never_leaves_the_folder(self) -> None:
        (self.root / "link").symlink_to(self.root / "outside")
        (self.root / "tree" / "inner").mkdir(parents=True)
        (self.root / "tree" / "inner" / "link").symlink_to(self.root / "outside")
        for name in ("link", "tree", "missing"):
            remove_entry(name, self.held.fd)
        self.assertEqual(os.listdir(self.root), ["outside"])
        self.assertEqual(os.listdir(self.root / "outside"), ["file"])


class RunFolderLock(Folder):
    def test_the_lock_says_why_it_cannot_be_taken(self) -> None:
        cases = [  # (the error flock meets, the refusal)
            (errno.EWOULDBLOCK, f"another wavepick-batch is running with the run folder {self.root}"),
            (errno.ENOLCK, f"cannot lock {self.root}/.batch.lock: No locks available"),
        ]
        for number, message in cases:
            with self.subTest(errno.errorcode[number]):
                failing = mock.patch.object(fcntl, "flock",
                                            side_effect=OSError(number, os.strerror(number)))
                with failing, self.assertRaises(Refusal) as refused:
                    cli.lock_run_folder(self.held)
                self.assertEqual(str(refused.exception), message)

    def test_a_second_holder_is_told(self) -> None:
        first = cli.lock_run_folder(self.held)
        self.addCleanup(os.close, first)
        other = HeldFolder.open(str(self.root))
        self.addCleanup(other.close)
        with self.assertRaises(Refusal) as refused:
            cli.lock_run_folder(other)
        self.assertIn("another wavepick-batch is running", str(refused.exception))


if __name__ == "__main__":
    unittest.main()
