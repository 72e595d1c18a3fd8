#!/usr/bin/python3
"""Runs presentations as slide shows in LibreOffice Impress for Cantivo.

The program starts this helper with the office program, the profile folder and the
office's version; it reads one command per line on its standard input and writes one
reply line for each command, and event lines between them, on its standard output.
Fields are separated by one blank; free text is percent-encoded.

Commands and their replies ("reply ok ..." or "reply error <text>"):
  open <file-url> <start> <hidden> <displays> <x> <y> <w> <h> <mouse>
      Opens the presentation read-only and runs its show full screen on the display
      whose area is x, y, w, h (displays: the office's display numbers to try, first the
      likeliest, comma-separated), from slide index <start> (from 0). <hidden> holds one
      digit per slide, 1 for a slide to pass over. <mouse> 1 shows the pointer.
      Reply: ok <slide> <clicks> <clickCount> <count> <window> <loop>
  next | prev       the show's next or previous step: a build of the slide, else a slide
  goto <index>      straight to slide <index> (from 0)
  state             the show's state
      Reply of these: ok <slide> <clicks> <clickCount> <count>
  mouse <0|1>       hides or shows the pointer over the show; reply: ok
  stop              ends the show and closes the presentation; reply: ok
  quit              ends the office and the helper
Events:
  event slide <slide> <count>   the show moved to slide <slide> (from 1)
  event end                     the show passed its last slide
  event stopped                 the show ended by itself
  event died                    the office ended

Slide numbers count the presentation's slides from 1; <count> is their number plus one:
the last shown slide is copied after itself in the opened document (never in the file),
and the show reaching the copy is the show's end, while the screen still holds the last
slide. The office runs for the helper's life, is started on the first open and again
when it died; it listens on a private pipe with a random name and ends when the
helper's input closes.
"""

import os
import queue
import secrets
import subprocess
import sys
import threading
import time
import urllib.parse

try:
    import uno
    import unohelper
    from com.sun.star.beans import PropertyValue
    from com.sun.star.lang import SystemDependent
    from com.sun.star.presentation import XSlideShowListener
    HAVE_UNO = True
except ImportError:  # answered per open, so the program hears why
    HAVE_UNO = False
    unohelper = None

CONNECT_SECONDS = 90
ON_CLICK = 1  # the node type of an effect that waits for a click

# Slide transitions (com.sun.star.animations.TransitionType and TransitionSubType).
FADE, IRISWIPE, MISCSHAPEWIPE, ZOOM = 37, 12, 21, 43
CROSSFADE, FADEOVERCOLOR, DIAMOND, ROTATEIN = 101, 104, 26, 114


def quote(text):
    return urllib.parse.quote(str(text), safe="")


class Output:
    """Writes whole lines to the program, from any thread."""

    def __init__(self):
        self.lock = threading.Lock()

    def line(self, text):
        with self.lock:
            try:
                sys.stdout.write(text + "\n")
                sys.stdout.flush()
            except (BrokenPipeError, ValueError):
                os._exit(0)


OUT = Output()

# CANTIVO_SHOW_LOG names a file that gets what the helper hears and does.
LOG_PATH = os.environ.get("CANTIVO_SHOW_LOG")


def log(text):
    if LOG_PATH:
        with open(LOG_PATH, "a") as out:
            out.write("%.3f %s\n" % (time.monotonic(), text))


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Failure(Exception):
    pass


class Office:
    """The one office process and its UNO connection."""

    def __init__(self, program, profile):
        self.program = program
        self.profile = profile
        self.process = None
        self.context = None
        self.desktop = None
        self.toolkit = None
        self.provider = None
        self.opengl = None  # what the office was last told; None: not told yet

    def alive(self):
        return self.process is not None and self.process.poll() is None and self.context is not None

    def start(self):
        if self.alive():
            return
        self.close()
        if not HAVE_UNO:
            raise Failure("the Python UNO bridge (python3-uno) is not installed")
        pipe = "cantivo-show-" + secrets.token_hex(16)
        args = [self.program, "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
                "--accept=pipe,name=%s;urp;" % pipe, "--norestore", "--nologo", "--nodefault",
                "--nolockcheck", "--nofirststartwizard"]
        env = dict(os.environ)
        env.pop("SESSION_MANAGER", None)
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=env, close_fds=True)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        until = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                self.context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if self.process.poll() is not None or time.monotonic() > until:
                    self.close()
                    raise Failure("LibreOffice did not start")
                time.sleep(0.05)
        manager = self.context.ServiceManager
        self.desktop = manager.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)
        self.toolkit = manager.createInstanceWithContext("com.sun.star.awt.Toolkit", self.context)
        self.provider = manager.createInstanceWithContext("com.sun.star.configuration.ConfigurationProvider",
                                                          self.context)
        self.opengl = None
        # No dialog over the show, and no presenter console on the operator's display.
        self.configure("/org.openoffice.Office.Common/Misc", "ShowTipOfTheDay", False)
        self.configure("/org.openoffice.Office.Impress/Misc/Start", "EnablePresenterScreen", False)

    def configure(self, path, name, value):
        try:
            access = self.provider.createInstanceWithArguments(
                "com.sun.star.configuration.ConfigurationUpdateAccess", (prop("nodepath", path),))
            access.setPropertyValue(name, value)
            access.commitChanges()
            return True
        except Exception:
            return False

    def use_opengl(self, on):
        """The office asks this setting at each slide transition it begins."""
        if on is None or on == self.opengl or self.provider is None:
            return
        if self.configure("/org.openoffice.Office.Common/VCL", "DisableOpenGL", not on):
            self.opengl = on
            log("opengl %s" % ("on" if on else "off"))

    def close(self):
        if self.desktop is not None:
            try:
                self.desktop.terminate()
            except Exception:
                pass
        self.desktop = self.toolkit = self.context = self.provider = None
        self.opengl = None
        if self.process is not None:
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None


def is_click_effect(node):
    try:
        return any(v.Name == "node-type" and v.Value == ON_CLICK for v in node.UserData)
    except Exception:
        return False


def effect_is_click(node):
    try:
        for value in node.UserData:
            if value.Name == "node-type" and value.Value == ON_CLICK:
                return True
    except Exception:
        pass
    try:
        children = node.createEnumeration()
    except Exception:
        return False
    while children.hasMoreElements():
        if effect_is_click(children.nextElement()):
            return True
    return False


def click_count(page):
    """The builds of a slide that wait for a click: groups of its main sequence."""
    try:
        root = page.AnimationNode
    except Exception:
        return 0
    count = 0
    sequences = root.createEnumeration()
    while sequences.hasMoreElements():
        sequence = sequences.nextElement()
        types = [v.Value for v in sequence.UserData if v.Name == "node-type"]
        if 4 not in types:  # the main sequence
            continue
        groups = sequence.createEnumeration()
        while groups.hasMoreElements():
            if effect_is_click(groups.nextElement()):
                count += 1
    return count


def transition_opengl(page):
    """Whether the office should draw the transition into a slide with OpenGL: False
    for a fade, which the office's own drawing shows alike and begins at once, where
    OpenGL first makes a context, compiles its shaders and copies both slides through
    UNO (a second with a software renderer); True for the transitions only OpenGL
    draws; None where it makes no difference."""
    try:
        kind, subtype = page.TransitionType, page.TransitionSubtype
    except Exception:
        return None
    if kind == FADE and subtype == CROSSFADE:
        return False
    if kind == FADE and subtype == FADEOVERCOLOR:
        # OpenGL fades through black or white only.
        try:
            colour = page.TransitionFadeColor & 0xffffff
        except Exception:
            return True
        return colour not in (0x000000, 0xffffff)
    if kind == MISCSHAPEWIPE or (kind, subtype) in ((IRISWIPE, DIAMOND), (ZOOM, ROTATEIN)):
        return True
    return None


if HAVE_UNO:
    class Listener(unohelper.Base, XSlideShowListener):
        """Hands the show's slide changes to the helper's command thread."""

        def __init__(self, tasks, show):
            self.tasks = tasks
            self.show = show

        def slideTransitionStarted(self):
            log("transition started")
            self.show.transitioning = True
            self.show.effects = 0
            self.tasks.put(("changed", self.show))

        def paused(self):
            pass

        def resumed(self):
            pass

        def slideTransitionEnded(self):
            pass

        def slideAnimationsEnded(self):
            # The office tells the end of the slide's entry (its transition and the
            # builds that run by themselves) here.
            log("slide entered")
            self.show.transitioning = False

        def slideEnded(self, reverse):
            pass

        def hyperLinkClicked(self, link):
            pass

        def beginEvent(self, node):
            if is_click_effect(node):
                log("build begins")
                self.show.effects += 1

        def endEvent(self, node):
            if is_click_effect(node):
                log("build ends")
                self.show.effects = max(0, self.show.effects - 1)

        def repeat(self, node, count):
            pass

        def disposing(self, source):
            self.tasks.put(("disposed", self.show))


class Show:
    """One running show: the opened document, its controller and where it stands."""

    def __init__(self, office, tasks, url, start, hidden, displays, area, mouse):
        self.office = office
        self.document = None
        self.controller = None
        self.listener = None
        self.ended = False
        # Set by the office's reports: a step while a transition or a build plays
        # finishes it instead of taking the next step.
        self.transitioning = False
        self.effects = 0
        self.tasks = tasks
        # Counts the steps asked for: a check of a slide move is void once another came.
        self.steps = 0
        # The slide a step back left, until the office shows another one.
        self.back_from = None
        desktop = office.desktop
        try:
            self.document = desktop.loadComponentFromURL(url, "_blank", 0, (
                prop("Hidden", True), prop("ReadOnly", True), prop("MacroExecutionMode", 0),
                prop("UpdateDocMode", 0), prop("Silent", True)))
        except Exception as error:
            raise Failure("LibreOffice Impress could not open the file: %s" % getattr(error, "Message", error))
        if self.document is None or not hasattr(self.document, "getPresentation"):
            self.close()
            raise Failure("LibreOffice Impress could not open the file as a presentation")
        pages = self.document.getDrawPages()
        n = pages.getCount()
        if n < 1:
            self.close()
            raise Failure("the presentation has no slides")
        self.count = n
        self.hidden = [hidden[i:i + 1] == "1" for i in range(n)]
        for i in range(n):
            try:
                pages.getByIndex(i).Visible = not self.hidden[i]
            except Exception:
                pass
        shown = [i for i in range(n) if not self.hidden[i]]
        if not shown:
            shown = [n - 1]
            self.hidden[n - 1] = False
            pages.getByIndex(n - 1).Visible = True
        # The copy of the last shown slide: no transition into it, no builds on it, so
        # reaching it leaves the last slide's final picture on the screen.
        self.last = shown[-1]
        copy = self.document.duplicate(pages.getByIndex(self.last))
        try:
            copy.Visible = True
            copy.Effect = uno.Enum("com.sun.star.presentation.FadeEffect", "NONE")
            copy.TransitionType = 0
            copy.TransitionSubtype = 0
            copy.Speed = uno.Enum("com.sun.star.presentation.AnimationSpeed", "FAST")
            copy.Change = 0
        except Exception:
            pass
        try:
            root = copy.AnimationNode
            children = root.createEnumeration()
            nodes = []
            while children.hasMoreElements():
                nodes.append(children.nextElement())
            for node in nodes:
                root.removeChild(node)
        except Exception:
            pass
        self.clicks_of = [click_count(pages.getByIndex(self.doc_index(i))) for i in range(n)]
        self.opengl_of = [transition_opengl(pages.getByIndex(self.doc_index(i))) for i in range(n)]
        presentation = self.document.getPresentation()
        self.loop = bool(presentation.IsEndless)
        presentation.IsEndless = False
        presentation.IsFullScreen = True
        presentation.IsAlwaysOnTop = True
        presentation.IsMouseVisible = mouse
        presentation.StartWithNavigator = False
        presentation.UsePen = False
        presentation.AllowAnimations = True
        presentation.IsShowLogo = False
        # The show's own start slide, so the first picture is the right one.
        start = min(max(start, 0), n - 1)
        if self.hidden[start]:
            later = [i for i in shown if i > start]
            start = later[0] if later else shown[-1]
        try:
            presentation.FirstPage = pages.getByIndex(self.doc_index(start)).Name
        except Exception:
            pass
        frame = self.document.getCurrentController().getFrame().getContainerWindow()
        x, y, w, h = area
        self.window = 0
        for display in displays:
            # A visible document window lets the show start; it lies behind the output.
            frame.setPosSize(x, y, max(w // 2, 100), max(h // 2, 100), 15)
            frame.setVisible(True)
            presentation.Display = display
            presentation.start()
            log("show started on display %d" % display)
            self.controller = self.wait_for_controller(presentation)
            if self.controller is None:
                continue
            log("show runs")
            self.window = self.find_window(area)
            log("show window %s" % self.window)
            if self.window:
                break
            presentation.end()
            self.controller = None
        frame.setVisible(False)
        if self.controller is None:
            self.close()
            raise Failure("LibreOffice Impress did not show the presentation on the output display")
        self.slide = start
        self.clicks = 0
        self.prepare_transition()
        self.listener = Listener(tasks, self)
        self.controller.addSlideShowListener(self.listener)
        self.mouse(mouse)

    @staticmethod
    def wait_for_controller(presentation):
        until = time.monotonic() + 10
        while time.monotonic() < until:
            controller = presentation.getController()
            if controller is not None and controller.isRunning():
                return controller
            time.sleep(0.02)
        return None

    def find_window(self, area):
        x, y, w, h = area
        toolkit = self.office.toolkit
        until = time.monotonic() + 3
        while time.monotonic() < until:
            for i in range(toolkit.getTopWindowCount()):
                window = toolkit.getTopWindow(i)
                place = window.getPosSize()
                if (place.X, place.Y, place.Width, place.Height) == (x, y, w, h) and window.isVisible():
                    try:
                        handle = window.getWindowHandle(uno.ByteSequence(bytes(16)), SystemDependent.SYSTEM_XWINDOW)
                        return int(handle.WindowHandle)
                    except Exception:
                        return 0
            time.sleep(0.05)
        return 0

    # Set before a forward step can begin it: the office draws the transition into the
    # next shown slide (or into `index`) as the setting says when it begins. A step back
    # shows a slide without its transition.
    def prepare_transition(self, index=None):
        if index is None:
            index = None if self.slide is None else self.next_shown(self.slide)
        if index is not None and index <= self.last:
            self.office.use_opengl(self.opengl_of[index])

    # The document holds the copy right after the last shown slide.
    def doc_index(self, index):
        return index if index <= self.last else index + 1

    def slide_of(self, doc_index):
        if doc_index == self.last + 1:
            return None
        return doc_index if doc_index <= self.last else doc_index - 1

    def next_shown(self, index):
        for i in range(index + 1, self.count):
            if not self.hidden[i]:
                return i
        return None

    def previous_shown(self, index):
        for i in range(index - 1, -1, -1):
            if not self.hidden[i]:
                return i
        return None

    def state(self):
        at_end = self.slide is None
        slide = self.count + 1 if at_end else self.slide + 1
        total = 0 if at_end else self.clicks_of[self.slide]
        return "ok %d %d %d %d" % (slide, self.clicks, total, self.count + 1)

    def running(self):
        try:
            return self.controller is not None and self.controller.isRunning()
        except Exception:
            return False

    # What the show does is known before the office has drawn it: a step runs the next
    # build while the slide has one left, else moves on, as the office's show does.
    def next(self):
        self.steps += 1
        self.back_from = None
        if self.slide is None:
            return
        if self.transitioning or self.effects > 0:
            self.controller.gotoNextEffect()
            return
        if self.clicks < self.clicks_of[self.slide]:
            self.clicks += 1
        else:
            before = self.slide
            self.prepare_transition()
            following = self.next_shown(self.slide)
            self.slide = following if following is not None and following <= self.last else None
            self.clicks = 0
            self.check_move(before, True)
        self.controller.gotoNextEffect()

    # The office tells a build's start and end on a thread of its own, and may tell them
    # late: a step meant to leave the slide can arrive while the slide's last build still
    # plays and only finish that build. If the office still shows the slide the step left
    # when a queued step would long have begun its move, and no other step came since, the
    # step is taken again.
    def check_move(self, before, forward):
        token = self.steps
        timer = threading.Timer(2.5, lambda: self.tasks.put(("verify", (self, token, before, forward))))
        timer.daemon = True
        timer.start()

    def verify(self, token, before, forward):
        if token != self.steps or self.controller is None or self.slide == before:
            return
        try:
            if self.controller.getCurrentSlideIndex() != self.doc_index(before):
                return
        except Exception:
            return
        log("the step finished a build: stepping again")
        if forward:
            self.controller.gotoNextEffect()
        else:
            self.controller.gotoPreviousEffect()

    def previous(self):
        self.steps += 1
        self.back_from = None
        before = self.slide
        if self.slide is None:
            # From the copy back to the last slide, its builds done.
            self.slide = self.last
            self.clicks = self.clicks_of[self.last]
        elif self.clicks > 0:
            self.clicks -= 1
        else:
            earlier = self.previous_shown(self.slide)
            if earlier is None:
                return
            self.slide = earlier
            self.clicks = self.clicks_of[earlier]
            self.back_from = before
            self.check_move(before, False)
        self.controller.gotoPreviousEffect()

    def goto(self, index):
        self.steps += 1
        self.back_from = None
        index = min(max(index, 0), self.count - 1)
        self.prepare_transition(index)
        self.slide = index
        self.clicks = 0
        self.controller.gotoSlideIndex(self.doc_index(index))

    def mouse(self, visible):
        try:
            self.controller.MouseVisible = bool(visible)
        except Exception:
            pass

    def changed(self):
        """A slide change the office made: report it, or the end."""
        if self.controller is None:
            return
        try:
            doc_index = self.controller.getCurrentSlideIndex()
        except Exception:
            return
        slide = self.slide_of(doc_index)
        log("on slide %d (%s)" % (doc_index, slide))
        if self.back_from is not None and slide == self.back_from:
            # A step back on a slide the office counts an effect of (the click that
            # brought it) only shows that slide again: the next step back leaves it,
            # with the earlier slide's builds done.
            self.back_from = None
            # Taken again here: the later check of the step would take it a third time.
            self.steps += 1
            log("the step back showed the slide again: stepping back again")
            self.controller.gotoPreviousEffect()
            return
        self.back_from = None
        if slide is None:
            if self.loop:
                self.slide = self.next_shown(-1)
                self.clicks = 0
                self.controller.gotoFirstSlide()
                return
            self.slide = None
            self.clicks = 0
            if not self.ended:
                self.ended = True
                OUT.line("event end")
            return
        self.ended = False
        if slide != self.slide:
            # Moved on its own (timings): no build of the new slide has run.
            self.slide = slide
            self.clicks = 0
        OUT.line("event slide %d %d" % (slide + 1, self.count + 1))
        self.prepare_transition()

    def close(self):
        if self.controller is not None and self.listener is not None:
            try:
                self.controller.removeSlideShowListener(self.listener)
            except Exception:
                pass
        self.listener = None
        if self.document is not None:
            try:
                self.document.getPresentation().end()
            except Exception:
                pass
            try:
                self.document.close(True)
            except Exception:
                try:
                    self.document.dispose()
                except Exception:
                    pass
        self.document = None
        self.controller = None


class Helper:
    def __init__(self, program, profile):
        self.office = Office(program, profile)
        self.tasks = queue.Queue()
        self.show = None
        self.died_reported = False

    def read_input(self):
        for line in sys.stdin:
            self.tasks.put(("command", line.rstrip("\n")))
        self.tasks.put(("command", "quit"))

    def watch_office(self):
        while True:
            time.sleep(0.5)
            process = self.office.process
            if process is not None and process.poll() is not None:
                self.tasks.put(("died", None))

    def run(self):
        threading.Thread(target=self.read_input, daemon=True).start()
        threading.Thread(target=self.watch_office, daemon=True).start()
        while True:
            kind, value = self.tasks.get()
            log("%s %s" % (kind, value if kind == "command" else ""))
            if kind == "command":
                if value.strip() == "quit":
                    break
                try:
                    OUT.line("reply " + self.command(value.split(" ")))
                except Failure as failure:
                    OUT.line("reply error " + quote(failure))
                except Exception as error:
                    if not self.office.alive():
                        self.office_died()
                    OUT.line("reply error " + quote(getattr(error, "Message", None) or error))
            elif kind == "changed" and value is self.show:
                try:
                    self.show.changed()
                except Exception:
                    pass
            elif kind == "verify" and value[0] is self.show:
                try:
                    self.show.verify(*value[1:])
                except Exception:
                    pass
            elif kind == "disposed" and value is self.show and self.show is not None:
                self.show = None
                OUT.line("event stopped")
            elif kind == "died" and self.office.process is not None:
                self.office_died()
        self.stop_show()
        self.office.close()

    def office_died(self):
        had_show = self.show is not None
        self.show = None
        self.office.close()
        if had_show:
            OUT.line("event died")

    def stop_show(self):
        show, self.show = self.show, None
        if show is not None:
            show.close()

    def command(self, words):
        name = words[0]
        if name == "open":
            url, start, hidden, displays, x, y, w, h, mouse = words[1:10]
            self.stop_show()
            self.office.start()
            log("office connected")
            area = (int(x), int(y), int(w), int(h))
            numbers = [int(d) for d in displays.split(",") if d]
            self.show = Show(self.office, self.tasks, url, int(start), hidden, numbers, area, mouse == "1")
            return self.show.state() + " %d %d" % (self.show.window, 1 if self.show.loop else 0)
        if name == "stop":
            self.stop_show()
            return "ok"
        show = self.show
        if show is None or not show.running():
            if show is not None:
                self.show = None
                OUT.line("event stopped")
            raise Failure("no show runs")
        if name == "next":
            show.next()
        elif name == "prev":
            show.previous()
        elif name == "goto":
            show.goto(int(words[1]))
        elif name == "mouse":
            show.mouse(words[1] == "1")
            return "ok"
        elif name != "state":
            raise Failure("unknown command " + name)
        return show.state()


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: impress-show.py <office program> <profile folder>\n")
        return 2
    Helper(sys.argv[1], sys.argv[2]).run()
    return 0


if __name__ == "__main__":
    sys.exit(main())
