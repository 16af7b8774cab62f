#!/usr/bin/python3
"""Listens on the accessibility bus as a screen reader does and prints what one application
announces, a JSON object a line: the event, and the role, name and description of the object it
came from as a reader would read them when the event arrives (Qt sends a name change without the
new name, so a reader asks for it). Prints {"ready": true} once it listens and the application
has answered on the bus, so the application has learnt what is listened to.

Usage: screen_reader_listener.py APPLICATION_NAME"""
import json
import sys
import time

import pyatspi

EVENTS = (
    "object:property-change:accessible-name",
    "object:property-change:accessible-description",
    "object:state-changed:showing",
    "object:text-changed:insert",
)


def say(record):
    sys.stdout.write(json.dumps(record, ensure_ascii=False) + "\n")
    sys.stdout.flush()


def applications():
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        try:
            child = desktop.getChildAtIndex(index)
            if child is not None:
                yield child
        except Exception:
            continue


def application(name, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in applications():
            if app.name == name:
                return app
        time.sleep(0.1)
    return None


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    name = sys.argv[1]

    def heard(event):
        try:
            if event.host_application is None or event.host_application.name != name:
                return
            source = event.source
            record = {"event": event.type, "role": source.getRoleName(), "name": source.name,
                      "description": source.description, "detail": event.detail1}
            if isinstance(event.any_data, str):
                record["text"] = event.any_data
            say(record)
        except Exception as failure:  # an object gone before it could be read
            say({"event": event.type, "unreadable": str(failure)})

    for kind in EVENTS:
        pyatspi.Registry.registerEventListener(heard, kind)
    app = application(name)
    if app is None:
        others = [app.name for app in applications()]
        say({"ready": False, "why": f"{name} never appeared on the accessibility bus (only "
                                    f"{others})"})
        return 1
    # A call the application itself must answer (nothing it could have been cached from): it
    # reaches the application after the news of the registrations above.
    app.getLocalizedRoleName()
    say({"ready": True})
    pyatspi.Registry.start()
    return 0


if __name__ == "__main__":
    sys.exit(main())
