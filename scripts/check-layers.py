#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The order is the one docs/architecture.md describes; a folder may include its own
headers and those of any folder of a lower rank. Test sources count as their folder's.
"""
import re
import sys
from pathlib import Path

# Rank of each folder: higher ranks build on lower ones; folders of one rank include
# nothing of one another.
RANKS = {
    "resources": 1,
    "platform": 2,
    # The shared libraries loaded at run time know our platform layer and nothing else of ours.
    "modules": 3,
    "base": 4,
    "media": 5, "editor": 5,
    "model": 6,
    "output": 7, "firing": 7, "library": 7,
    "controls": 8,
    # The main window, and the dialogs of the lower folders on the dialog bases of controls/.
    "frame": 9, "dialogs": 9,
    # The decks are panes of the main window; the slide import's pages and the set-up
    # assistant use the dialogs.
    "decks": 10, "impex": 10, "setup": 10,
    # The song finder's windows are cue panes hosting the decks' menus; the cue editor's
    # box derives from the script view's select engine and names the decks' cues.
    "online": 11, "cueeditor": 11,
    "app": 12,
}
# Test helpers and programs outside the layers may include anything below app/.
FREE = {"testsupport", "bench", "tools"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_./-]+)[>"]')


def folder_of(relative: str):
    """The layer a path belongs to: its top folder."""
    return relative.split("/")[0]


def main() -> int:
    top = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    faults = []
    for path in sorted(top.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c") or not path.is_file():
            continue
        relative = path.relative_to(top).as_posix()
        if relative.startswith("build") or relative.startswith("."):
            continue
        own = folder_of(relative)
        if own in FREE or own not in RANKS:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            included = match.group(1)
            if included.startswith("."):
                # A relative include names the file beside the includer, wherever that is.
                resolved = (path.parent / included).resolve()
                try:
                    included = resolved.relative_to(top.resolve()).as_posix()
                except ValueError:
                    continue
            target = folder_of(included)
            if target == own or target not in RANKS:
                continue
            # A folder's tests may test that folder's own dialogs (dialogs/<folder>).
            parts = relative.split("/")
            if target == "dialogs" and len(parts) > 1 and parts[1] == "tests" and included.startswith("dialogs/" + parts[0] + "/"):
                continue
            if RANKS[target] >= RANKS[own]:
                faults.append(f"{relative}:{number}: {own}/ includes {included} of a folder not below it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} upward include(s); see docs/architecture.md for the folder order")
        return 1
    print("Layer check: every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
