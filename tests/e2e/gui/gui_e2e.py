#!/usr/bin/python3
"""The end-to-end walk through the real zelmora-vpn window. Runs where the client can reach the
backend and the tunnel service (the e2e runner provides display, D-Bus session with a Secret
Service, and network), starts the client itself, and acts only through X11 input; it reads the
window through AT-SPI and saves pictures as e2e-<step>.png.

Usage: gui_e2e.py --client PATH --shots DIR --username NAME   (password on standard input)"""
import argparse
import ctypes
import os
import re
import signal
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_driver import ScreenReaderEar, StepFailed, WindowDriver  # noqa: E402

SIGN_IN = "تسجيل الدخول"
SIGN_IN_SUBMIT = "تسجيل دخول"
USERNAME = "اسم المستخدم"
PASSWORD = "كلمة المرور"
CHOOSE_SERVER = "اختر السيرفر"
WRONG_PASSWORD_NOTICE = "اسم المستخدم أو كلمة المرور غير صحيحة"
LOCKED_NOTICE = "هذا السيرفر متاح للاشتراك المدفوع فقط"
CONNECTED = "متصل"
NOT_CONNECTED = "غير متصل"
DURATION = "المدة"
MY_ACCOUNT = "حسابي"
SIGN_OUT = "تسجيل الخروج"
SIGN_OUT_QUESTION = "هل تريد تسجيل الخروج من حسابك؟"
CONFIRM_SIGN_OUT = "خروج"
CONNECT = "اتصال"
DISCONNECT = "قطع الاتصال"
ABOUT = "حول التطبيق"
BACK = "رجوع"
LOCKED_TILE = "، مقفل"
FREE_TILE = "، مجاني"
LOADING = "جارٍ"
# The home screen's protection row, named "الحماية: <word>، ...", and its screen.
PROTECTION_ROW = "الحماية: "
SELF_TEST = "افحص الآن"
SELF_TEST_SUMMARIES = ("لم يخرج شيء خارج النفق", "خرج بعضها خارج النفق")
DURATION_PATTERN = re.compile(r"\b\d{1,2}:\d{2}(:\d{2})?\b")


def close_window(window):
    """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise StepFailed("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = int(window)
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(display, int(window), 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class Tray:
    """The desktop's tray (tray_host.py, a StatusNotifierWatcher) and the client's item in it,
    used over the session bus as a panel would: the item's menu and its left click."""

    def __init__(self, shots):
        self.items_file = os.path.join(shots, "e2e-tray-items.txt")
        self.host = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                               "tray_host.py")],
            stdout=open(self.items_file, "w"), stderr=subprocess.DEVNULL)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.expected = 0
        deadline = time.monotonic() + 10
        while not self._watcher_owned():
            if time.monotonic() > deadline:
                raise StepFailed("the tray host did not start")
            time.sleep(0.1)

    def _watcher_owned(self):
        reply = self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "NameHasOwner",
                                   GLib.Variant("(s)", ("org.kde.StatusNotifierWatcher",)),
                                   None, Gio.DBusCallFlags.NONE, 5000, None)
        return reply.unpack()[0]

    def client_started(self):
        """The next client registers an item of its own."""
        self.expected += 1

    def item(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.items_file) as items:
                lines = [line.strip() for line in items if line.strip()]
            if len(lines) >= self.expected:
                return lines[-1]
            time.sleep(0.25)
        raise StepFailed("the client's tray item never registered")

    def _call(self, path, interface, method, arguments):
        return self.bus.call_sync(self.item(), path, interface, method, arguments, None,
                                  Gio.DBusCallFlags.NONE, 10000, None)

    def menu(self):
        """[(id, label, enabled)] of the item's menu, separators left out."""
        reply = self._call("/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                           GLib.Variant("(iias)", (0, -1, [])))
        entries = []

        def walk(node):
            entry_id, properties, children = node
            if entry_id and properties.get("type") != "separator":
                entries.append((entry_id, properties.get("label", ""),
                                properties.get("enabled", True)))
            for child in children:
                walk(child)
        walk(reply.unpack()[1])
        return entries

    def wait_for_entry(self, label, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for entry in self.menu():
                if entry[1] == label and entry[2]:
                    return entry
            time.sleep(0.25)
        raise StepFailed(f"the tray menu has no usable {label!r}: {self.menu()}")

    def click(self, label):
        entry_id = self.wait_for_entry(label)[0]
        self._call("/MenuBar", "com.canonical.dbusmenu", "Event",
                   GLib.Variant("(isvu)", (entry_id, "clicked", GLib.Variant("s", ""), 0)))

    def left_click(self):
        self._call("/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                   GLib.Variant("(ii)", (0, 0)))

    def stop(self):
        if self.host.poll() is None:
            self.host.terminate()
            self.host.wait()


class Walk:
    def __init__(self, options, password):
        self.options = options
        self.password = password
        self.driver = WindowDriver("zelmora-vpn", options.shots)
        self.client = None
        self.tray = None
        self.chosen_server = None
        self.log = open(os.path.join(options.shots, "e2e-client.log"), "ab")

    # --- the client process ------------------------------------------------------------
    def start_client(self):
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        if self.tray is None:
            self.tray = Tray(self.options.shots)
        self.tray.client_started()
        self.client = subprocess.Popen([self.options.client], env=env, stdin=subprocess.DEVNULL,
                                       stdout=self.log, stderr=self.log)

    def kill_client(self):
        if self.client and self.client.poll() is None:
            self.client.send_signal(signal.SIGKILL)
            self.client.wait()

    def stop_client(self):
        if self.client and self.client.poll() is None:
            self.client.terminate()
            try:
                self.client.wait(10)
            except subprocess.TimeoutExpired:
                self.kill_client()

    @staticmethod
    def screen_reader():
        """Listens as a screen reader does while a step acts (see ScreenReaderEar)."""
        return ScreenReaderEar("zelmora-vpn")

    # --- reading what the home screen shows --------------------------------------------
    def duration_text(self):
        for text in self.driver.visible_texts():
            if not text.startswith(DURATION):
                continue
            match = DURATION_PATTERN.search(text)
            if match:
                return match.group(0)
        return None

    @staticmethod
    def seconds(duration):
        parts = [int(p) for p in duration.split(":")]
        total = 0
        for part in parts:
            total = total * 60 + part
        return total

    def counters(self):
        return [t for t in self.driver.visible_texts() if t.startswith(("تنزيل", "رفع"))]

    # --- the steps ---------------------------------------------------------------------
    def splash_then_welcome(self):
        self.start_client()
        self.driver.wait_for("Zelmora VPN", timeout=60, what="the splash screen")
        self.driver.screenshot("01-splash")
        self.driver.wait_for(SIGN_IN, pyatspi.ROLE_PUSH_BUTTON, timeout=60,
                             what="the welcome screen's sign-in button")
        self.driver.screenshot("02-welcome")

    def sign_in(self, password, expect_failure):
        user_field = self.driver.wait_for(USERNAME, exact=False, what="the user-name field")
        self.driver.replace_field_text(user_field, self.options.username)
        password_field = self.driver.wait_for(PASSWORD, exact=False, what="the password field")
        self.driver.replace_field_text(password_field, password)
        self.driver.click_named(SIGN_IN_SUBMIT, pyatspi.ROLE_PUSH_BUTTON)

    def wrong_then_right_password(self):
        self.driver.click_named(SIGN_IN, pyatspi.ROLE_PUSH_BUTTON)
        self.driver.wait_for(SIGN_IN_SUBMIT, pyatspi.ROLE_PUSH_BUTTON, what="the login form")
        self.sign_in(self.password + "-wrong", expect_failure=True)
        notice = self.driver.wait_for(WRONG_PASSWORD_NOTICE, exact=False,
                                      what="the notice after a wrong password")
        picture = self.driver.screenshot("03-wrong-password")
        red, green, blue = self.driver.mean_colour(notice, picture)
        if red < green + 40 or red < blue + 40:
            raise StepFailed(f"the wrong-password notice is not red (mean {red},{green},{blue})")
        self.sign_in(self.password, expect_failure=False)
        self.driver.wait_for(MY_ACCOUNT, timeout=60, what="the home screen")
        self.driver.screenshot("04-home")

    def server_selector(self, timeout=60):
        """The home screen's server selector: the one button that is none of the fixed ones,
        once the catalogue has loaded (its name no longer says it is loading)."""
        fixed = {CONNECT, DISCONNECT, MY_ACCOUNT, ABOUT}
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for node in self.driver.visible_nodes():
                try:
                    name = node.name or ""
                    if (node.getRole() == pyatspi.ROLE_PUSH_BUTTON and name
                            and name not in fixed and LOADING not in name
                            and not name.startswith(PROTECTION_ROW)):
                        return node
                except Exception:
                    continue
            time.sleep(0.25)
        raise StepFailed(f"the server selector did not show a loaded catalogue; "
                         f"showing: {self.driver.visible_texts()[:40]}")

    def pick_servers(self):
        self.driver.click(self.server_selector())
        self.driver.wait_for(CHOOSE_SERVER, what="the server list")
        self.driver.screenshot("05-servers")
        locked = self.driver.wait_for(LOCKED_TILE, pyatspi.ROLE_PUSH_BUTTON, exact=False,
                                      what="a locked server")
        self.driver.click(locked)
        self.driver.wait_for(LOCKED_NOTICE, exact=False, what="the locked-server notice")
        self.driver.screenshot("06-locked")
        self.driver.click(self.driver.wait_for(FREE_TILE, pyatspi.ROLE_PUSH_BUTTON, exact=False,
                                               what="a free server"))
        self.driver.wait_gone(CHOOSE_SERVER)
        self.chosen_server = self.server_selector().name

    def connect(self):
        with self.screen_reader() as ear:
            self.driver.click(self.connect_button())
            self.driver.wait_for(CONNECTED, timeout=60, what="the connected state")
            ear.wait_for_status(CONNECTED)
        first = self.duration_text()
        first_counters = self.counters()
        time.sleep(4)
        later = self.duration_text()
        if first is None or later is None or self.seconds(later) <= self.seconds(first):
            raise StepFailed(f"elapsed time does not run ({first} then {later})")
        later_counters = self.counters()
        if not later_counters or later_counters == first_counters:
            raise StepFailed(f"traffic counters do not grow ({first_counters} then "
                             f"{later_counters})")
        self.driver.screenshot("07-connected")
        return later

    def protection_screen(self):
        """While connected the home screen's protection row opens the protection screen; its
        self-test answers with a summary; Escape leads back home."""
        row = self.driver.wait_for(PROTECTION_ROW, pyatspi.ROLE_PUSH_BUTTON, exact=False,
                                   timeout=30, what="the protection row")
        print(f"[gui-e2e] protection row: {row.name}", flush=True)
        self.driver.click(row)
        self.driver.wait_for(SELF_TEST, pyatspi.ROLE_PUSH_BUTTON, what="the protection screen")
        self.driver.screenshot("07a-protection")
        self.driver.click_named(SELF_TEST, pyatspi.ROLE_PUSH_BUTTON)
        deadline = time.monotonic() + 30
        summary = None
        while summary is None and time.monotonic() < deadline:
            summary = next((text for text in SELF_TEST_SUMMARIES if self.driver.find(text)), None)
            time.sleep(0.25)
        if summary is None:
            raise StepFailed(f"the self-test gave no summary; showing: "
                             f"{self.driver.visible_texts()[:40]}")
        print(f"[gui-e2e] self-test: {summary}", flush=True)
        self.driver.screenshot("07b-self-test")
        self.driver.key("Escape")
        self.driver.wait_gone(SELF_TEST)
        self.driver.wait_for(CONNECTED, what="the home screen back from the protection screen")

    def cpu_percent(self, seconds):
        """CPU time of the client over the next `seconds`, as a percentage of one core."""
        def ticks():
            with open(f"/proc/{self.client.pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return int(fields[11]) + int(fields[12])  # utime + stime
        hertz = os.sysconf("SC_CLK_TCK")
        start_ticks, start = ticks(), time.monotonic()
        time.sleep(seconds)
        used = (ticks() - start_ticks) / hertz
        return 100.0 * used / (time.monotonic() - start)

    @staticmethod
    def minimize(window):
        # Iconify as a window manager would; with none on this X server, unmap the window,
        # which is what iconifying does to it.
        subprocess.run(["xdotool", "windowminimize", window], check=False)
        time.sleep(2)
        state = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True)
        if "IsViewable" in state.stdout:
            subprocess.run(["xdotool", "windowunmap", "--sync", window], check=True)

    def report_cpu(self, figures):
        with open(self.options.cpu_report, "a") as report:
            for name, value in figures:
                report.write(f"{name}: {value:.2f}\n")

    def measure_cpu(self):
        """connected_visible_cpu_percent, connected_covered_cpu_percent (the profile screen
        over home) and connected_minimized_cpu_percent, 30 s each."""
        window = self.driver.window_id()
        visible = self.cpu_percent(self.options.cpu_seconds)
        self.driver.click_named(MY_ACCOUNT)
        self.driver.wait_for(SIGN_OUT, what="the profile screen")
        time.sleep(1)  # the screen's arrival and its profile load
        covered = self.cpu_percent(self.options.cpu_seconds)
        self.driver.click_named(BACK, pyatspi.ROLE_PUSH_BUTTON)
        self.driver.wait_for(CONNECTED, what="the home screen")
        self.minimize(window)
        minimized = self.cpu_percent(self.options.cpu_seconds)
        subprocess.run(["xdotool", "windowmap", "--sync", window], check=False)
        self.report_cpu([("connected_visible_cpu_percent", visible),
                         ("connected_covered_cpu_percent", covered),
                         ("connected_minimized_cpu_percent", minimized)])

    def measure_disconnected_cpu(self):
        """disconnected_visible_cpu_percent: the rings pulse in every state."""
        time.sleep(1)
        self.report_cpu([("disconnected_visible_cpu_percent",
                          self.cpu_percent(self.options.cpu_seconds))])

    def connect_button(self):
        node = self.driver.find(CONNECT, pyatspi.ROLE_PUSH_BUTTON) or self.driver.find(
            DISCONNECT, pyatspi.ROLE_PUSH_BUTTON)
        if node is None:
            raise StepFailed("no connect button")
        return node

    def visible_window(self):
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "zelmora"],
                                capture_output=True, text=True)
        return result.stdout.split()

    def close_to_tray(self):
        close_window(self.driver.window_id())
        deadline = time.monotonic() + 30
        while self.visible_window():
            if time.monotonic() > deadline:
                raise StepFailed("closing did not hide the window")
            time.sleep(0.25)
        if self.client.poll() is not None:
            raise StepFailed("closing the window ended the client")
        # Still connected: the tray offers to disconnect.
        self.tray.wait_for_entry(DISCONNECT)
        self.driver.screenshot("08-closed-to-tray")

    def back_from_tray(self):
        self.tray.left_click()
        self.driver.wait_for(CONNECTED, timeout=30, what="the window back from the tray")
        if not self.visible_window():
            raise StepFailed("the tray's click did not bring the window back")
        self.driver.screenshot("09-back-from-tray")

    def restart_still_connected(self, before):
        self.kill_client()
        self.start_client()
        self.driver.wait_for(CONNECTED, timeout=60, what="the connected state after a restart")
        after = self.duration_text()
        if after is None or self.seconds(after) < self.seconds(before):
            raise StepFailed(f"elapsed time restarted ({before} then {after})")
        shown = self.server_selector().name
        if shown != self.chosen_server:
            raise StepFailed(f"after the restart the selector shows {shown!r}, "
                             f"not {self.chosen_server!r}")
        self.driver.screenshot("10-restarted")

    def disconnect_from_tray(self):
        with self.screen_reader() as ear:
            self.tray.click(DISCONNECT)
            self.driver.wait_for(NOT_CONNECTED, timeout=60, what="the disconnected state")
            ear.wait_for_status(NOT_CONNECTED)
        self.driver.screenshot("11-disconnected")

    def sign_out(self):
        self.driver.click_named(MY_ACCOUNT)
        self.driver.wait_for(SIGN_OUT, what="the profile screen")
        self.driver.screenshot("12-profile")
        with self.screen_reader() as ear:
            self.driver.click_named(SIGN_OUT)
            # The question is a dialog named by its title, its text as the description.
            dialog = self.driver.wait_for(SIGN_OUT, pyatspi.ROLE_DIALOG,
                                          what="the sign-out dialog")
            if dialog.description != SIGN_OUT_QUESTION:
                raise StepFailed(f"the sign-out dialog reads {dialog.description!r}")
            ear.wait_for_dialog(SIGN_OUT, SIGN_OUT_QUESTION)
        self.driver.click_named(CONFIRM_SIGN_OUT, pyatspi.ROLE_PUSH_BUTTON)
        self.driver.wait_for(SIGN_IN, pyatspi.ROLE_PUSH_BUTTON, timeout=60,
                             what="the welcome screen after signing out")
        self.driver.screenshot("13-signed-out")

    def start_again_welcome(self):
        self.stop_client()
        self.start_client()
        self.driver.wait_for(SIGN_IN, pyatspi.ROLE_PUSH_BUTTON, timeout=60,
                             what="the welcome screen on a fresh start")
        self.driver.screenshot("14-welcome-again")

    def run(self):
        steps = [
            ("splash, then the welcome screen", self.splash_then_welcome),
            ("wrong password, then the right one", self.wrong_then_right_password),
            ("server list: a locked server, then a free one", self.pick_servers),
        ]
        elapsed = {}
        steps += [
            ("connect", lambda: elapsed.setdefault("t", self.connect())),
            ("the protection screen and its self-test", self.protection_screen),
        ]
        if self.options.cpu_report:
            open(self.options.cpu_report, "w").close()  # each figure is added as measured
            steps.append(("CPU while connected: shown, covered, minimized", self.measure_cpu))
        steps += [
            ("close while connected: the window goes to the tray", self.close_to_tray),
            ("a click on the tray icon brings the window back", self.back_from_tray),
            ("kill and restart: still connected", lambda: self.restart_still_connected(
                elapsed["t"])),
            ("disconnect from the tray menu", self.disconnect_from_tray),
        ]
        if self.options.cpu_report:
            steps.append(("CPU while disconnected, shown", self.measure_disconnected_cpu))
        steps += [
            ("sign out through the profile screen", self.sign_out),
            ("start again: the welcome screen", self.start_again_welcome),
        ]
        try:
            for number, (title, step) in enumerate(steps, 1):
                print(f"[gui-e2e] step {number}: {title}", flush=True)
                try:
                    step()
                except StepFailed as failure:
                    self.driver.screenshot(f"failed-step-{number}")
                    print(f"[gui-e2e] FAILED at step {number} ({title}): {failure}", flush=True)
                    return 1
            print("[gui-e2e] every step passed", flush=True)
            return 0
        finally:
            self.stop_client()
            if self.tray:
                self.tray.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--client", required=True)
    parser.add_argument("--shots", required=True)
    parser.add_argument("--username", required=True)
    parser.add_argument("--cpu-report", help="also measure CPU while connected into this file")
    parser.add_argument("--cpu-seconds", type=float, default=30)
    options = parser.parse_args()
    password = sys.stdin.readline().rstrip("\n")
    if not password:
        parser.error("the password is read from standard input")
    return Walk(options, password).run()


if __name__ == "__main__":
    sys.exit(main())
