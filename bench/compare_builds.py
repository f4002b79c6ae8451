#!/usr/bin/env python3
"""Runs several builds of the benchmark program in turn, round after round, pinned to one core,
and prints the median of each figure per build. On a shared machine whose load drifts, builds
measured one after the other in long runs are not comparable; interleaved short runs are.

    bench/compare_builds.py [--rounds N] [--core C] [--filter REGEX] name=program ...

Figures: the processor's share of one core (%), and for each effect its ns per voice-sample
beside its JUCE counterpart's and their ratio."""

import argparse
import os
import statistics
import subprocess
import sys


def parse(output):
    """{case: value}: processor cases as 'cpu %', effect cases as (ours, juce)."""
    processor, effects = {}, {}
    section = None
    for line in output.splitlines():
        if line.startswith("Effects:"):
            section = "effects"
            continue
        if line.startswith("Processor:"):
            section = "processor"
            continue
        if not line or line.startswith("case") or not line[0].isalnum():
            if not line:
                section = None if section == "processor" else section
            continue
        fields = line.split()
        try:
            if section == "processor" and len(fields) >= 2:
                processor[fields[0]] = float(fields[1])
            elif section == "effects" and len(fields) >= 3:
                effects[fields[0]] = (float(fields[1]), float(fields[2]))
        except ValueError:
            section = None
    return processor, effects


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--core", default="5")
    parser.add_argument("--filter", default="^(ours|juce|processor)/")
    parser.add_argument("builds", nargs="+", help="name=path of a quorvel_bench")
    args = parser.parse_args()

    builds = [b.split("=", 1) for b in args.builds]
    env = dict(os.environ, QUORVEL_BENCH_SKIP_MEMORY="1")
    cpu = {name: {} for name, _ in builds}
    ours = {name: {} for name, _ in builds}
    ratio = {name: {} for name, _ in builds}

    for r in range(args.rounds):
        # Each round starts with a different build, so that a drifting load favours none.
        order = builds[r % len(builds):] + builds[:r % len(builds)]
        for name, program in order:
            run = subprocess.run(["taskset", "-c", args.core, program, "--benchmark_filter=" + args.filter],
                                 capture_output=True, text=True, env=env, check=False)
            processor, effects = parse(run.stdout)
            if not processor and not effects:
                sys.exit(f"{name}: no figures\n{run.stderr[-2000:]}")
            for case, value in processor.items():
                cpu[name].setdefault(case, []).append(value)
            for case, (o, j) in effects.items():
                ours[name].setdefault(case, []).append(o)
                if j > 0:
                    ratio[name].setdefault(case, []).append(o / j)
        print(f"round {r + 1} of {args.rounds} done", file=sys.stderr)

    names = [name for name, _ in builds]

    def table(title, figures, fmt):
        cases = sorted({c for name in names for c in figures[name]})
        if not cases:
            return
        print(f"\n{title} (medians of {args.rounds} rounds)")
        print(f"{'case':40}" + "".join(f"{n:>12}" for n in names))
        for case in cases:
            cells = []
            for n in names:
                values = figures[n].get(case)
                cells.append(f"{fmt.format(statistics.median(values)):>12}" if values else f"{'':>12}")
            print(f"{case:40}" + "".join(cells))

    table("Processor, % of one core", cpu, "{:.3f}")
    table("Effects, ns per voice-sample", ours, "{:.2f}")
    table("Effects, ours / JUCE", ratio, "{:.2f}")


if __name__ == "__main__":
    main()
