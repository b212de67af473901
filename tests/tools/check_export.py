"""Reads the measurement table with Python's csv module and checks it against the offline
host's --json report: one row per log record, every row as wide as the header, and the
last row's values equal to the reported ones. Exit status 0 when all holds."""
import csv
import json
import sys


def main():
    table_path, json_path, delimiter = sys.argv[1], sys.argv[2], sys.argv[3]
    decimal_comma = len(sys.argv) > 4 and sys.argv[4] == "comma"
    with open(json_path, encoding="ascii") as f:
        report = json.load(f)
    with open(table_path, newline="", encoding="latin-1") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    header, body = rows[0], rows[1:]
    problems = []
    if len(body) != report["logRecords"]:
        problems.append(f"{len(body)} rows for {report['logRecords']} records")
    for n, row in enumerate(body):
        if len(row) != len(header):
            problems.append(f"row {n} has {len(row)} fields, the header {len(header)}")
            break

    def value(row, prefix):
        for i, name in enumerate(header):
            if name.startswith(prefix + " ("):
                text = row[i].replace(",", ".") if decimal_comma else row[i]
                return float(text)
        problems.append(f"no column {prefix}")
        return None

    last = body[-1] if body else []
    for column, key in (("IL", "integrated"), ("SL Max", "shortTermMax"), ("ML Max", "momentaryMax"),
                        ("LRA", "loudnessRange")):
        got, want = value(last, column), report[key]
        if want is None or got is None or abs(got - want) > 0.15:
            problems.append(f"{column}: table {got}, report {want}")
    peaks = [value(last, "TP Max"), value(last, "Peak Max")]
    if report["peakMax"] is None or min(abs(p - report["peakMax"]) for p in peaks if p is not None) > 0.15:
        problems.append(f"peak max: table {peaks}, report {report['peakMax']}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
