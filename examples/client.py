#!/usr/bin/env python3
"""A wirepanel client in Python: a small form. The script follows what the
user enters from the events alone, and prints the record as JSON when the
user presses Submit.

usage: client.py
  WIREPANEL  the program to run (default: wirepanel, found on PATH)
  AUTOPLAY   if set, fill in the form and submit it by itself
"""
import json
import os
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
sys.path.insert(0, str(here.parent / "clients"))   # the source tree's module, if there
import wirepanel  # noqa: E402


def main():
    panel = wirepanel.start(here / "client.ui")
    record = {"name": "", "age": 0, "newsletter": False}
    if os.environ.get("AUTOPLAY"):
        # Commands change the widgets, and the widgets report the change
        # exactly as if the user had made it.
        panel["name"].set_text("Ada Lovelace")
        panel["age"].set_text(36)
        panel["newsletter"].set_active(True)
        panel["submit"].force()
    for event in panel:
        if event.id == "name" and event.tag == "text":
            record["name"] = event.payload
        elif event.id == "age" and event.tag == "text":
            record["age"] = int(float(event.payload))
        elif event.id == "newsletter":
            record["newsletter"] = event.tag == "1"
        elif event[:2] == ("submit", "clicked"):
            panel["summary"].set_text("Thank you, %s." % (record["name"] or "stranger"))
            panel.ping()            # the summary is shown before we go on
            break
    panel.close()
    print(json.dumps(record))


if __name__ == "__main__":
    main()
