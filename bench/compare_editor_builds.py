#!/usr/bin/env python3
"""Runs the editor cases of several builds of the benchmark program in turn, round after round,
each under a private virtual display, and prints the median of each counter per build. The
counters are CPU per second of wall time: the message thread's (msg_cpu_ms_per_s), the X
server's (x_cpu_ms_per_s) and the audio thread's (audio_cpu_ms_per_s). Builds measured one after
the other on a shared machine are not comparable; interleaved rounds are.

    bench/compare_editor_builds.py [--rounds N] [--filter REGEX] name=program ..."""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

COUNTERS = ("msg_cpu_ms_per_s", "x_cpu_ms_per_s", "audio_cpu_ms_per_s", "moving_spaces")


def run(program, case_filter):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", program,
                   "--benchmark_filter=" + case_filter,
                   "--benchmark_out=" + out.name, "--benchmark_out_format=json"]
        env = dict(os.environ, QUORVEL_BENCH_SKIP_MEMORY="1")
        done = subprocess.run(command, capture_output=True, text=True, env=env, check=False)
        try:
            with open(out.name) as f:
                report = json.load(f)
        except (OSError, ValueError):
            sys.exit(f"{program}: no figures\n{done.stderr[-2000:]}")
    figures = {}
    for bench in report.get("benchmarks", []):
        name = bench["name"].split("/iterations")[0]
        figures[name] = {c: bench[c] for c in COUNTERS if c in bench}
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default="^editor_playing/|^editor/idle/")
    parser.add_argument("builds", nargs="+", help="name=path of a quorvel_bench")
    args = parser.parse_args()

    builds = [b.split("=", 1) for b in args.builds]
    values = {name: {} for name, _ in builds}
    for r in range(args.rounds):
        # Each round starts with a different build, so that a drifting load favours none.
        order = builds[r % len(builds):] + builds[:r % len(builds)]
        for name, program in order:
            for case, counters in run(program, args.filter).items():
                for counter, value in counters.items():
                    values[name].setdefault((case, counter), []).append(value)
        print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

    names = [name for name, _ in builds]
    keys = sorted({k for name in names for k in values[name]})
    print(f"\nEditor cases, medians of {args.rounds} rounds (ms of CPU per second)")
    print(f"{'case':40}{'counter':22}" + "".join(f"{n:>10}" for n in names) + "   per-round values")
    for case, counter in keys:
        cells, rounds = [], []
        for n in names:
            v = values[n].get((case, counter))
            cells.append(f"{statistics.median(v):>10.1f}" if v else f"{'':>10}")
            rounds.append(n + ": " + " ".join(f"{x:.0f}" for x in v) if v else "")
        print(f"{case:40}{counter:22}" + "".join(cells) + "   " + "; ".join(rounds))


if __name__ == "__main__":
    main()
