"""`python3 -m wavepick_batch` and the installed zip application start here."""

from wavepick_batch.cli import run

run()
