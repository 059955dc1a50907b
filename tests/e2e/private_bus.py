"""A private session bus for one test, and mock desktop services on it
(python3-dbusmock): nothing of the machine's own desktop is touched."""
import os
import select
import subprocess
import time

import dbus
import pytest

from conftest import TIMEOUT

PYTHON = "/usr/bin/python3"
MOCK_IFACE = "org.freedesktop.DBus.Mock"


class PrivateBus:
    def __init__(self):
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        ready, _, _ = select.select([self.daemon.stdout], [], [], TIMEOUT)
        assert ready, "dbus-daemon did not start"
        self.address = self.daemon.stdout.readline().decode().strip()
        self.conn = dbus.bus.BusConnection(self.address)
        self.mocks = []

    def env(self):
        return dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)

    def wait_name(self, name, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while not self.conn.name_has_owner(name):
            assert time.monotonic() < deadline, "nobody took %s on the bus" % name
            time.sleep(0.02)

    def mock(self, name, path, *args):
        """Starts dbusmock with these arguments and returns its main object
        once it owns its name."""
        proc = subprocess.Popen([PYTHON, "-m", "dbusmock", *args], env=self.env(),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.mocks.append(proc)
        self.wait_name(name)
        return self.conn.get_object(name, path)

    def pid_of(self, unique_name):
        return int(self.conn.call_blocking("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                           "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                           "s", [unique_name]))

    def name_of_pid(self, pid, timeout=TIMEOUT):
        """The unique name of the process's connection."""
        deadline = time.monotonic() + timeout
        while True:
            for name in self.conn.list_names():
                if name.startswith(":") and self.pid_of(name) == pid:
                    return str(name)
            assert time.monotonic() < deadline, "process %d is not on the bus" % pid
            time.sleep(0.02)

    def close(self):
        self.conn.close()
        for proc in self.mocks + [self.daemon]:
            proc.terminate()
            proc.wait(TIMEOUT)


def mock_calls(obj, method):
    """The arguments of every call of the method that the mock has had."""
    return [list(args) for _, name, args in obj.GetCalls(dbus_interface=MOCK_IFACE)
            if name == method]


def wait_calls(obj, method, count=1, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while True:
        calls = mock_calls(obj, method)
        if len(calls) >= count:
            return calls
        assert time.monotonic() < deadline, "the mock had %d calls of %s" % (len(calls), method)
        time.sleep(0.02)


@pytest.fixture
def bus():
    b = PrivateBus()
    yield b
    b.close()
