#!/usr/bin/python3
"""Starts a Qt Quick program several times on the current X display and reports, as JSON,
the median time from process start to its first rendered frame and the median resident memory
once the window has settled (its first screen left behind and no frame drawn for a while).

The program is watched from outside only: Qt's render-loop timing log marks each frame,
/proc gives the memory. Usage: window_probe.py [--runs N] [--settle-ms MS]
[--screenshot FILE] -- program [args...]"""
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
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no program given")
    one_run(command, 0, 0, options.timeout, None)  # warm the file cache; not counted
    firsts, rsses = [], []
    for index in range(options.runs):
        shot = options.screenshot if index == options.runs - 1 else None
        first, rss = one_run(command, options.settle_ms, options.quiet_ms, options.timeout, shot)
        firsts.append(first)
        rsses.append(rss)
    json.dump({"first_frame_ms": statistics.median(firsts),
               "rss_kib": statistics.median(rsses),
               "runs": options.runs}, sys.stdout)
    print()


if __name__ == "__main__":
    main()
