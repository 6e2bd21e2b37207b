"""Reads zeltrovan-batch's JSON Lines output back with Python's json module: every line is one
object, the numbers are the TSV output's numbers, and the closing object carries the run's
messages and its exit status. File names of any bytes come back from each format's rows: JSON
through surrogateescape, TSV by undoing PostgreSQL's text escapes, CSV through the csv module.

usage: json_lines_check.py ZELTROVAN_BATCH FIXTURES_FOLDER
"""
import csv
import io
import json
import os
import re
import subprocess
import sys

batch, fixtures = sys.argv[1], sys.argv[2]
environment = dict(os.environ, LC_ALL="C")
failures = []


def run(*args):
    done = subprocess.run([batch, *args], cwd=fixtures, env=environment, capture_output=True)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def objects(text):
    return [json.loads(line) for line in text.splitlines()]


def check(condition, what):
    if not condition:
        failures.append(what)


# Points: one object a point, named by the stage, then the closing object.
for stage, names, fixture in [
    ("import", ("time", "value"), "empty_line_before_end.txt"),
    ("offset", ("time", "derivative"), "three_points.txt"),
    ("spectrum", ("period", "amplitude"), "nine_intervals_square_wave.txt"),
]:
    status, out, err = run("--stage", stage, "--format", "json", "--period", "4", fixture)
    _, tsv, _ = run("--stage", stage, "--period", "4", fixture)
    rows = objects(out)
    points, end = rows[:-1], rows[-1]
    expected = [tuple(float(v) for v in line.split("\t")) for line in tsv.splitlines()]
    check([(p[names[0]], p[names[1]]) for p in points] == expected, f"{stage}: points differ from TSV")
    check(all(list(p) == list(names) for p in points), f"{stage}: field names")
    check(end == {"messages": end["messages"], "status": status}, f"{stage}: closing object {end}")
    check(all(m + "\n" in err for m in end["messages"]), f"{stage}: messages not those on stderr")
    check(stage != "import" or status == 4, f"{stage}: a partial reading exits 4, not {status}")

# A failure: no points, the description in the closing object.
status, out, err = run("--format", "json", "no_such_file.txt")
rows = objects(out)
check(len(rows) == 1 and rows[0]["status"] == 3 == status, f"failure: {rows}")
check(rows[0]["messages"] == [err.rstrip("\n")], f"failure message: {rows}")

# Summary rows: JSON null where a step was not reached, texts with their line breaks.
status, out, _ = run("--format", "json", "three_points.txt", "decreasing_time.txt", "no_such_file.txt")
rows = objects(out)
check(len(rows) == 4 and rows[-1] == {"messages": [], "status": 3} and status == 3, f"summary end: {rows}")
check(rows[0]["status"] == 0 and rows[0]["reading"] == "none" and rows[0]["note"] is None, f"good row {rows[0]}")
check(rows[1]["reading"] == "M4" and "\n" in rows[1]["note"], f"M4 row {rows[1]}")
check(rows[2]["status"] == 3 and rows[2]["best_period"] is None and rows[2]["points"] == 0, f"missing row {rows[2]}")

# Names no reader could tell apart before: not UTF-8, or holding the formats' own separators.
names = [b"caf\xe9.txt", b"\xff\xfe", b"cut\xe2\x82", b"tab\there.txt", b"two\nlines", b"cr\rend",
         b"back\\slash\\t", b'quote"comma,', "Ж€.txt".encode()]
unescape = {b"\\": b"\\", b"t": b"\t", b"n": b"\n", b"r": b"\r"}
for format in ("json", "tsv", "csv"):
    done = subprocess.run([batch, "--format", format, *names], cwd=fixtures, env=environment, capture_output=True)
    if format == "json":
        back = [json.loads(line)["file"].encode("utf-8", "surrogateescape") for line in done.stdout.splitlines()[:-1]]
    elif format == "tsv":
        back = [re.sub(rb"\\(.)", lambda m: unescape[m.group(1)], line.split(b"\t")[0])
                for line in done.stdout.split(b"\n")[:-1]]
    else:
        text = done.stdout.decode("utf-8", "surrogateescape")
        back = [row[0].encode("utf-8", "surrogateescape") for row in csv.reader(io.StringIO(text, newline=""))][1:]
    check(back == names, f"{format}: names read back as {back}")

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
