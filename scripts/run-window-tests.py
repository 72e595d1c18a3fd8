#!/usr/bin/env python3
"""Runs the window tests (CTest label "gui") of a build folder on virtual displays.

Each worker starts one virtual display and takes the next test from a shared queue, so
the tests of one display run one at a time (they share its keyboard focus and pointer)
and no display sits idle while another still has a long list: the run ends at most one
test after the last worker has nothing left. Tests are run as CTest would run them: their
command in their working folder, killed with their children after their TIMEOUT, skipped
when their output matches SKIP_REGULAR_EXPRESSION.

Usage: run-window-tests.py BUILD_DIR JOBS
"""
import json
import os
import queue
import re
import signal
import subprocess
import sys
import tempfile
import threading
import time


def gui_tests(build):
    listing = subprocess.run(["ctest", "-N", "--show-only=json-v1"], cwd=build,
                             check=True, capture_output=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        if "gui" in props.get("LABELS", []) and test.get("command"):
            tests.append((test["name"], test["command"], props))
    return tests


def times_file(build):
    return os.path.join(build, "Testing", "Temporary", "WindowTestTimes.txt")


# The times of a full run kept with the sources: a fresh build folder (a clean clone) still
# starts the longest tests first. Tests added since run after them, in their listed order.
KEPT_TIMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "window-test-times.txt")


def read_times(build, path=None):
    times = {}
    try:
        with open(path or times_file(build)) as f:
            for line in f:
                name, _, seconds = line.rstrip("\n").rpartition(" ")
                times[name] = float(seconds)
    except (OSError, ValueError):
        pass
    return times


def by_last_time(build, tests):
    """Longest first where an earlier run left its times, so a long one does not end the run."""
    times = read_times(build) or read_times(build, KEPT_TIMES)
    return sorted(tests, key=lambda t: -times.get(t[0], 0.0))


class Display:
    """A virtual display that picks its own free number (-displayfd), so workers never race."""

    def __init__(self, screen):
        read_end, write_end = os.pipe()
        self.log = tempfile.TemporaryFile()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_end,), stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.time() + 10
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_end)
        self.name = ":" + number.decode().strip() if number.strip() else ""

    def close(self):
        self.server.kill()
        self.server.wait()


def run_one(name, command, props, display):
    env = dict(os.environ, DISPLAY=display)
    for pair in props.get("ENVIRONMENT", []):
        key, _, value = pair.partition("=")
        env[key] = value
    limit = float(props.get("TIMEOUT", 1500))
    start = time.time()
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(command, cwd=props.get("WORKING_DIRECTORY"), env=env,
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                start_new_session=True)
        timed_out = False
        try:
            code = proc.wait(timeout=limit)
        except subprocess.TimeoutExpired:
            timed_out = True
        # Whatever the test started goes with it (a program it ran, a helper process).
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if timed_out:
            code = proc.wait()
        out.seek(0)
        text = out.read().decode("utf-8", "replace")
    seconds = time.time() - start
    skip = props.get("SKIP_REGULAR_EXPRESSION", [])
    if timed_out:
        state = "***Timeout"
    elif code == 0 and any(re.search(p, text, re.M) for p in skip):
        state = "Skipped"
    elif code == 0:
        state = "Passed"
    elif code < 0:
        state = "***Exception: " + signal.Signals(-code).name
    else:
        state = "***Failed"
    return state, seconds, text


def main():
    build, jobs = sys.argv[1], max(1, int(sys.argv[2]))
    tests = by_last_time(build, gui_tests(build))
    if not tests:
        print("window tests: none found in " + build, file=sys.stderr)
        return 1
    work = queue.Queue()
    for test in tests:
        work.put(test)
    total = len(tests)
    lock = threading.Lock()
    done = []
    failed = []
    costs = {}
    screen = os.environ.get("XVFB_SCREEN", "1920x1080x24")
    workers = min(jobs, total)

    def worker():
        display = Display(screen)
        try:
            if not display.name:
                print("window tests: a virtual display did not start", file=sys.stderr)
                # Leave the tests to the other workers, or fail them if none can start.
                while True:
                    try:
                        name, _, _ = work.get_nowait()
                    except queue.Empty:
                        return
                    with lock:
                        done.append(name)
                        failed.append((name, "no virtual display"))
            while True:
                try:
                    name, command, props = work.get_nowait()
                except queue.Empty:
                    return
                state, seconds, text = run_one(name, command, props, display.name)
                with lock:
                    done.append(name)
                    costs[name] = seconds
                    print("%4d/%d %-100s %s %.2f sec" % (len(done), total, name, state, seconds),
                          flush=True)
                    if state not in ("Passed", "Skipped"):
                        failed.append((name, text))
                        print(text, flush=True)
        finally:
            display.close()

    start = time.time()
    threads = [threading.Thread(target=worker) for _ in range(workers)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    # Times for the next run's order.
    times = read_times(build)
    times.update(costs)
    try:
        os.makedirs(os.path.dirname(times_file(build)), exist_ok=True)
        with open(times_file(build) + ".new", "w") as f:
            for name, seconds in times.items():
                f.write("%s %.3f\n" % (name, seconds))
        os.replace(times_file(build) + ".new", times_file(build))
    except OSError:
        pass
    if failed:
        print("\nThe following window tests FAILED:")
        for name, _ in failed:
            print("  " + name)
    print("window tests: %d tests on %d displays at once, %d s" % (total, workers, time.time() - start))
    print("window: %d passed, %d failed" % (total - len(failed), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
