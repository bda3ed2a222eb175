"""RESULTS/provenance.json: what made the results beside it.

The versions of the batch and of the programs it ran, the table's SHA-256, the time it was
written and the thresholds of the flags, so that a summary read later can be told apart from
one made with other programs or other settings. Written whenever the summary is.
"""

from __future__ import annotations

import datetime
import hashlib
import json
import os
import subprocess



def sha256_of(path: str) -> str | None:
    digest = hashlib.sha256()
    try:
        with open(path, "rb") as handle:
            for block in iter(lambda: handle.read(1 << 20), b""):
                digest.update(block)
    except OSError:
        return None
    return digest.hexdigest()


def program_version(program: str | None) -> str | None:
    """The first line `PROGRAM --version` prints, or None when it cannot be run or fails."""
    if not program:
        return None
    try:
        done = subprocess.run([program, "--version"], stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30, check=False)
    except (OSError, subprocess.SubprocessError):
        return None
    lines = done.stdout.decode(errors="replace").strip().splitlines()
    return lines[0].strip() if done.returncode == 0 and lines else None


def provenance(batch_version: str, table_path: str, programs: dict[str, str | None],
               thresholds: dict[str, str], now: datetime.datetime | None = None) -> dict:
    """programs maps a program's name (ironsift, wavepick) to the path the batch runs."""
    now = now or datetime.datetime.now(datetime.timezone.utc)
    return {
        "written": now.isoformat(timespec="seconds"),
        "versions": {"wavepick-batch": batch_version,
                     **{name: program_version(path) for name, path in sorted(programs.items())}},
        "programs": dict(sorted(programs.items())),
        "table": os.path.abspath(table_path),
        "table_sha256": sha256_of(table_path),
        "thresholds": thresholds,
    }


def provenance_text(content: dict) -> bytes:
    return (json.dumps(content, indent=2) + "\n").encode()
