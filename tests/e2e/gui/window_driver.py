"""Drives a running zelmora-vpn window from outside, as a user and a screen reader would:
real X11 input through xdotool, what the window shows read from the AT-SPI tree, pictures
through ImageMagick's import. Nothing here calls into the application."""
import os
import subprocess
import time

import pyatspi
from gi.repository import GLib

NAME_CHANGE = "object:property-change:accessible-name"
SHOWING = "object:state-changed:showing"


class StepFailed(Exception):
    pass


class ScreenReaderEar:
    """What a screen reader hears from the application over AT-SPI while the `with` block runs:
    each event it announces, kept with the role, name and description its source reads as when
    the event is taken in (Qt's name changes do not carry the new name; a reader asks for it).
    Outside the block nothing listens, so the application sends no events."""

    def __init__(self, application_name):
        self.application_name = application_name
        self.heard = []

    def __enter__(self):
        for kind in (NAME_CHANGE, SHOWING):
            pyatspi.Registry.registerEventListener(self._take, kind)
        # A call the application itself answers reaches it after the news of the registrations:
        # once answered, the application sends what is listened to.
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            try:
                application = desktop.getChildAtIndex(index)
                if application is not None and application.name == self.application_name:
                    application.getLocalizedRoleName()
            except Exception:
                continue
        return self

    def __exit__(self, *_exception):
        for kind in (NAME_CHANGE, SHOWING):
            pyatspi.Registry.deregisterEventListener(self._take, kind)
        self.pump()

    def _take(self, event):
        try:
            host = event.host_application
            if host is None or host.name != self.application_name:
                return
            source = event.source
            self.heard.append((event.type, source.getRoleName(), source.name or "",
                               source.description or "", event.detail1))
        except Exception:
            pass  # an object gone before it could be read says nothing to a reader either

    def pump(self):
        """Takes in the events that arrived (the walk runs no main loop of its own)."""
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for(self, wanted, what, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.pump()
            if any(wanted(*event) for event in self.heard):
                return
            time.sleep(0.1)
        raise StepFailed(f"a screen reader did not hear {what} within {timeout} s; it heard "
                         f"{self.heard[-20:]}")

    def wait_for_status(self, status, timeout=30):
        """A new status is heard as the status bar's name and as a notification that shows."""
        self.wait_for(lambda kind, role, name, _description, _detail: kind == NAME_CHANGE
                      and role == "status bar" and name == status,
                      f"the status bar change to {status!r}", timeout)
        self.wait_for(lambda kind, role, name, _description, detail: kind == SHOWING
                      and detail == 1 and role == "notification" and name == status,
                      f"the notification {status!r}", timeout)

    def wait_for_dialog(self, title, text, timeout=30):
        self.wait_for(lambda kind, role, name, description, detail: kind == SHOWING
                      and detail == 1 and role == "dialog" and name == title
                      and description == text, f"the dialog {title!r}: {text!r}", timeout)


class WindowDriver:
    def __init__(self, application_name, screenshot_dir):
        self.application_name = application_name
        self.screenshot_dir = screenshot_dir
        os.makedirs(screenshot_dir, exist_ok=True)

    # --- reading -------------------------------------------------------------------------
    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            child = desktop.getChildAtIndex(index)
            if child is not None and child.name == self.application_name:
                return child
        return None

    def _walk(self, node, depth=0):
        if node is None or depth > 60:
            return
        yield node
        try:
            count = node.childCount
        except Exception:
            return
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                continue
            yield from self._walk(child, depth + 1)

    @staticmethod
    def _showing(node):
        try:
            return node.getState().contains(pyatspi.STATE_SHOWING)
        except Exception:
            return False

    def visible_nodes(self):
        return [n for n in self._walk(self.application()) if self._showing(n)]

    def visible_texts(self):
        texts = []
        for node in self.visible_nodes():
            try:
                if node.name:
                    texts.append(node.name)
            except Exception:
                pass
        return texts

    def find(self, name, role=None, exact=True):
        for node in self.visible_nodes():
            try:
                node_name = node.name or ""
                if (node_name == name if exact else name in node_name) and (
                        role is None or node.getRole() == role):
                    return node
            except Exception:
                continue
        return None

    def wait_for(self, name, role=None, exact=True, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            node = self.find(name, role, exact)
            if node is not None:
                return node
            time.sleep(0.25)
        raise StepFailed(f"{what or repr(name)} did not show within {timeout} s; "
                         f"showing: {self.visible_texts()[:40]}")

    def wait_gone(self, name, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.find(name) is None:
                return
            time.sleep(0.25)
        raise StepFailed(f"{name!r} still shows after {timeout} s")

    # --- acting --------------------------------------------------------------------------
    @staticmethod
    def _xdotool(*arguments, stdin=None):
        subprocess.run(["xdotool", *arguments], input=stdin, check=True,
                       stdout=subprocess.DEVNULL)

    @staticmethod
    def _settled_extents(node, timeout=5):
        """The node's box once it has stopped moving (screens slide in)."""
        component = node.queryComponent()
        box = component.getExtents(pyatspi.DESKTOP_COORDS)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            time.sleep(0.15)
            again = component.getExtents(pyatspi.DESKTOP_COORDS)
            if (again.x, again.y, again.width, again.height) == (box.x, box.y, box.width,
                                                                  box.height):
                return again
            box = again
        return box

    def click(self, node):
        box = self._settled_extents(node)
        if box.width <= 0 or box.height <= 0:
            raise StepFailed(f"{node.name!r} has no area on screen")
        x, y = box.x + box.width // 2, box.y + box.height // 2
        self._xdotool("mousemove", "--sync", str(x), str(y))
        self._xdotool("click", "1")

    def click_named(self, name, role=None, timeout=30):
        self.click(self.wait_for(name, role, timeout=timeout))

    def type_text(self, text):
        # Through standard input, so typed secrets never reach a command line.
        self._xdotool("type", "--delay", "30", "--file", "-", stdin=text.encode())

    def key(self, *keys):
        self._xdotool("key", *keys)

    def replace_field_text(self, node, text):
        self.click(node)
        self.key("ctrl+a")
        self.key("BackSpace")
        self.type_text(text)

    def window_id(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "zelmora"],
                                capture_output=True, text=True)
        ids = result.stdout.split()
        if not ids:
            raise StepFailed("no visible zelmora window")
        return ids[0]

    def mean_colour(self, node, picture):
        """The average (red, green, blue) of the node's box in a picture of the screen."""
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        result = subprocess.run(
            ["convert", picture, "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}",
             "+repage", "-scale", "1x1!", "-format", "%[fx:int(255*r)] %[fx:int(255*g)] "
             "%[fx:int(255*b)]", "info:"], capture_output=True, text=True, check=True)
        return tuple(int(v) for v in result.stdout.split())

    def screenshot(self, name, settle=0.8):
        # The screens cross-fade: what the tree already shows may still be fading in.
        time.sleep(settle)
        path = os.path.join(self.screenshot_dir, f"e2e-{name}.png")
        subprocess.run(["import", "-window", "root", path], check=False,
                       stderr=subprocess.DEVNULL)
        return path
