#!/usr/bin/python3
# Translates the text file named by the first argument in a new document
# window and saves the translation to the second, over D-Bus.
import sys

import dbus

bus = dbus.SessionBus()
INTERFACE = "org.quillon.Automation"


def bus_name(prog_id):
    return ".".join(p if p[:1].isalpha() else "_" + p for p in prog_id.split("."))


class Automation:
    def __init__(self, owner, path):
        self.owner = owner
        self.remote = bus.get_object(owner, path, introspect=False)

    def call(self, name, *args):
        method = self.remote.get_dbus_method(name, INTERFACE)
        result, _ = method(dbus.Array(args, signature="v"))
        if isinstance(result, dbus.ObjectPath):
            return Automation(self.owner, result)
        return result


def create(prog_id):
    name = bus_name(prog_id)
    factory = bus.get_object(name, "/factory/" + "".join(c if c.isalnum() else "_" for c in prog_id),
                             introspect=False)
    path = factory.CreateInstance(dbus_interface="org.quillon.ClassFactory")
    return Automation(bus.get_name_owner(name), path)


def is_switch(argument):
    name, colon, _ = argument[1:].partition(":")
    return argument.startswith("/") and colon and name.isalpha()


switches = {a[1:].partition(":")[0]: a[1:].partition(":")[2] for a in sys.argv[1:] if is_switch(a)}
files = [a for a in sys.argv[1:] if not is_switch(a)]
app = create(switches["PID"])
app.call("trpKind", switches["TK"])
app.call("trpDocType", "New")
doc = app.call("trpDoc")
if doc.call("trmLoad", files[0], "text", 0) != 1:
    sys.exit(2)
if doc.call("trmTranslate") != 1:
    sys.exit(3)
if doc.call("trmSave", files[1], "tra") != 1:
    sys.exit(4)
sys.exit(0)
