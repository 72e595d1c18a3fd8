#!/usr/bin/env python3
"""Fails when a source file includes a header of a folder above its own.

The order is the one docs/architecture.md describes; a folder may include its own
headers and those of any folder of a lower rank. Test sources count as their folder's.
"""
import re
import sys
from pathlib import Path

# Rank of each folder: higher ranks build on lower ones.
RANKS = {
    "modules": 0,
    "resources": 1,
    "platform": 2,
    "base": 3,
    "media": 4, "editor": 4,
    "model": 5, "editor/gui": 5,
    "output": 6, "firing": 6, "library": 6,
    "controls": 7,
    "frame": 8, "dialogs": 8, "decks": 8, "impex": 8, "online": 8, "setup": 8,
    # The cue editor: its box derives from the script view's select engine and its lists
    # name the script's cues, so it stands above the main window's layer.
    "editor/box": 8.5, "editor/grid": 8.5, "editor/bars": 8.5,
    "app": 9,
}
# Folders of one rank that build on one another (the bars host grid lists, the grid's
# navigation bar is a bar, the box holds both).
SIBLINGS = {"editor/box", "editor/grid", "editor/bars"}
# The shared libraries of modules/ know our platform layer and nothing else of ours.
# The song finder's windows are cue panes of the main window and host the template
# gallery, so online/ builds on frame/ and the dialogs (neither includes online/).
# The slide import's pages host the template gallery and the song group manager.
# The playlist decks are panes of the main window with its play box, the deck file side
# and the cue list of the firing dialogs; the Bible decks preview their cues with the
# select engine and host the template gallery (neither includes decks/).
# The quick song deck takes its deck menu from the deck framework (decks/ includes no
# online/ header).
ALSO_ALLOWED = {("modules", "platform"), ("online", "frame"), ("online", "dialogs"), ("impex", "dialogs"),
                ("decks", "frame"), ("decks", "dialogs"), ("online", "decks")}
# Test helpers and programs outside the layers may include anything below app/.
FREE = {"testsupport", "bench", "tools"}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([A-Za-z0-9_./-]+)[>"]')


def folder_of(relative: str):
    """The layer a path belongs to: editor/gui, the cue editor's folders and every
    <folder>/dialogs are layers of their own."""
    parts = relative.split("/")
    if len(parts) > 2 and parts[1] == "dialogs":
        return "dialogs"
    if parts[0] == "editor" and len(parts) > 2 and parts[1] in ("gui", "box", "grid", "bars"):
        return "editor/" + parts[1]
    if parts[0] == "modules":
        return "modules"
    return parts[0]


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
            if (own, target) in ALSO_ALLOWED:
                continue
            if own in SIBLINGS and target in SIBLINGS:
                continue
            # A folder's tests may test that folder's own dialogs.
            parts = relative.split("/")
            if target == "dialogs" and len(parts) > 1 and parts[1] == "tests" and included.startswith(parts[0] + "/dialogs/"):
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
