#!/usr/bin/python3
"""Listens through AT-SPI, as a screen reader does, to the text the terminals of one process
write. Prints "ready" once listening, then one JSON object a line for each text insertion or
caret move of that process (its role, position, inserted text and, for an insertion, the whole
text then), for the given number of seconds."""
import json
import sys

import pyatspi
from gi.repository import GLib


def main():
    pid = int(sys.argv[1])
    seconds = float(sys.argv[2])

    def heard(event):
        try:
            source = event.source
            app = source.get_application()
            if app is None or app.get_process_id() != pid:
                return
            out = {"type": str(event.type), "role": source.getRoleName(),
                   "position": event.detail1,
                   "text": event.any_data if isinstance(event.any_data, str) else None}
            if out["type"].startswith("object:text-changed:insert"):
                text = source.queryText()
                out["all"] = text.getText(0, -1)
            print(json.dumps(out, ensure_ascii=False), flush=True)
        except Exception as error:  # a source gone meanwhile: said, not fatal
            print(json.dumps({"error": str(error)}), flush=True)

    pyatspi.Registry.registerEventListener(heard, "object:text-changed:insert",
                                           "object:text-caret-moved")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    GLib.idle_add(lambda: print("ready", flush=True))
    pyatspi.Registry.start()


if __name__ == "__main__":
    main()
