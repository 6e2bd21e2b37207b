"""Mistakes the type stubs let mypy find, each on a line of its own; run by mypy, never imported."""
import zeltrovan

row = zeltrovan.summary("data.txt")
row["best_period"] + 1.0  # a file that stopped has no best period: float | None
row["best_periods"]  # no such column
zeltrovan.summary("data.txt", components=2)["file"]  # the components' rows are a list
zeltrovan.survey("data.txt", jobs="4")  # jobs is a count
