#!/usr/bin/python3
"""Starts a Qt Quick program several times on the current X display and reports, as JSON,
the median time from process start to its first rendered frame and the median resident memory
once the window has settled (its first screen left behind and no frame drawn for a while).

With --baseline, the baseline program runs in turn with the program (program, baseline,
program, ...), so both meet the same load on a shared machine, and each figure also comes as
the median of the ratios of those pairs.

The programs are watched from outside only: Qt's render-loop timing log marks each frame,
/proc gives the memory. Usage: window_probe.py [--runs N] [--settle-ms MS] [--quiet-ms MS]
[--screenshot FILE] [--baseline PROGRAM [--baseline-screenshot FILE]] -- program [args...]"""
import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import threading
import time

FRAME_CATEGORY = "qt.scenegraph.time.renderloop"


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise RuntimeError("no VmRSS")


def one_run(command, settle_ms, quiet_ms, timeout_s, screenshot):
    env = dict(os.environ)
    env["QT_LOGGING_RULES"] = FRAME_CATEGORY + ".debug=true"
    env["QT_MESSAGE_PATTERN"] = "%{category}|%{message}"
    frames = []
    first_frame = threading.Event()
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    def read():
        for raw in process.stderr:
            if raw.startswith(FRAME_CATEGORY.encode()):
                frames.append(time.monotonic())
                first_frame.set()

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    try:
        if not first_frame.wait(timeout_s):
            raise RuntimeError(f"{command[0]}: no frame within {timeout_s} s")
        first = frames[0] - start
        # Settled: past the first screen's minimum time, then no frame for quiet_ms
        # (or the time-out, for windows that animate for ever).
        deadline = frames[0] + timeout_s
        time.sleep(settle_ms / 1000)
        while time.monotonic() < deadline and time.monotonic() - frames[-1] < quiet_ms / 1000:
            time.sleep(0.05)
        if process.poll() is not None:
            raise RuntimeError(f"{command[0]} ended early with status {process.returncode}")
        rss = resident_kib(process.pid)
        if screenshot:
            subprocess.run(["import", "-window", "root", screenshot], check=False,
                           stderr=subprocess.DEVNULL)
        return first * 1000, rss
    finally:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle-ms", type=int, default=2000)
    parser.add_argument("--quiet-ms", type=int, default=700)
    parser.add_argument("--timeout", type=float, default=20)
    parser.add_argument("--screenshot")
    parser.add_argument("--baseline")
    parser.add_argument("--baseline-screenshot")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no program given")
    programs = {"": command}
    screenshots = {"": options.screenshot}
    if options.baseline:
        programs["baseline_"] = [options.baseline]
        screenshots["baseline_"] = options.baseline_screenshot
    for program in programs.values():
        one_run(program, 0, 0, options.timeout, None)  # warm the file cache; not counted
    firsts = {prefix: [] for prefix in programs}
    rsses = {prefix: [] for prefix in programs}
    for index in range(options.runs):
        for prefix, program in programs.items():
            shot = screenshots[prefix] if index == options.runs - 1 else None
            first, rss = one_run(program, options.settle_ms, options.quiet_ms, options.timeout,
                                 shot)
            firsts[prefix].append(first)
            rsses[prefix].append(rss)
    result = {"runs": options.runs}
    for prefix in programs:
        result[prefix + "first_frame_ms"] = statistics.median(firsts[prefix])
        result[prefix + "rss_kib"] = statistics.median(rsses[prefix])
    if options.baseline:
        result["first_frame_ratio"] = statistics.median(
            a / b for a, b in zip(firsts[""], firsts["baseline_"]))
        result["rss_ratio"] = statistics.median(
            a / b for a, b in zip(rsses[""], rsses["baseline_"]))
    json.dump(result, sys.stdout)
    print()


if __name__ == "__main__":
    main()
