"""Notifications and the status icon's tray item, on a private session bus
where python3-dbusmock plays the desktop's notification service and tray
watcher. The lines that come back, and the refusals, are the contract."""
import json
import time
from pathlib import Path

import dbus
import pytest

from conftest import TIMEOUT, ui_text, window_ui
from private_bus import MOCK_IFACE, bus, mock_calls, wait_calls  # noqa: F401 (fixture)

NOTIFY_NAME = "org.freedesktop.Notifications"
NOTIFY_PATH = "/org/freedesktop/Notifications"
WATCHER = "org.kde.StatusNotifierWatcher"
ITEM_IFACE = "org.kde.StatusNotifierItem"
MENU_IFACE = "com.canonical.dbusmenu"
WATCHER_TEMPLATE = Path(__file__).with_name("watcher_template.py")

NO_SERVICE = "  no notification service is running on the session bus"


@pytest.fixture
def daemon(bus):
    return bus.mock(NOTIFY_NAME, NOTIFY_PATH, "--template", "notification_daemon")


@pytest.fixture
def notifier(panel, bus, daemon):
    p = panel(window_ui(), env=bus.env())
    p.ping()
    return p


def emit(daemon, signal, signature, args):
    """The service's signal, sent by the mock as if the desktop had sent it."""
    daemon.EmitSignal(NOTIFY_NAME, signal, signature, args, dbus_interface=MOCK_IFACE)


def test_a_notification_carries_what_the_script_gave(notifier, daemon):
    notifier.send("job:notify_action open Open the folder ",
                  "job:notify_action again Run again",
                  r"job:notify urgency=critical timeout=5000 icon=folder Backup done"
                  r"\n42 files copied")
    assert notifier.ping() == []
    [(app, replaces, icon, summary, body, actions, hints, timeout)] = mock_calls(daemon, "Notify")
    assert (replaces, icon, summary, body, timeout) == (0, "folder", "Backup done",
                                                        "42 files copied", 5000)
    assert list(actions) == ["default", "", "open", "Open the folder", "again", "Run again"]
    assert int(hints["urgency"]) == 2 and app


def test_sending_again_replaces_and_the_buttons_belong_to_one_sending(notifier, daemon):
    notifier.send("job:notify_action stop Stop", "job:notify Working",
                  "job:notify -- urgency=low is a word")
    notifier.ping()
    first, second = mock_calls(daemon, "Notify")
    assert first[1] == 0 and list(first[5]) == ["default", "", "stop", "Stop"]
    assert second[1] == 1 and list(second[5]) == ["default", ""]
    assert (second[3], int(second[6]["urgency"]), second[7]) == ("urgency=low is a word", 1, -1)


def test_answers_come_back_under_the_name(notifier, daemon):
    notifier.send("other:notify Something else", "job:notify_action open Open", "job:notify Done")
    notifier.ping()
    job_id = 2
    emit(daemon, "ActionInvoked", "us", [job_id, "open"])
    assert notifier.read_line() == "job:action open"
    emit(daemon, "ActionInvoked", "us", [job_id, "default"])
    assert notifier.read_line() == "job:clicked "
    emit(daemon, "NotificationClosed", "uu", [job_id, 2])
    assert notifier.read_line() == "job:closed dismissed"
    # Once closed, the name answers nothing more, and cannot be closed.
    emit(daemon, "ActionInvoked", "us", [job_id, "open"])
    notifier.send("job:notify_close")
    notifier.wait_for_reasons(1)
    assert notifier.errors() == ['ignoring command "job:notify_close"']
    assert notifier.all_errors()[-1] == "  no notification of that name is shown"
    assert notifier.ping() == []


@pytest.mark.parametrize("code, reason", [(1, "expired"), (2, "dismissed"), (3, "closed"),
                                          (4, "undefined")])
def test_the_reason_of_a_closing_by_the_service(notifier, daemon, code, reason):
    notifier.send("job:notify Done")
    notifier.ping()
    emit(daemon, "NotificationClosed", "uu", [1, code])
    assert notifier.read_line() == "job:closed " + reason


def test_closed_by_the_script(notifier, daemon):
    notifier.send("job:notify Done", "job:notify_close")
    # Told before the barrier's answer, once; the mock says "expired" for
    # every closing it is asked for, and the line gives the true cause.
    assert notifier.ping() == ["job:closed closed"]
    assert mock_calls(daemon, "CloseNotification") == [[1]]
    assert notifier.ping() == [] and notifier.errors() == []


def test_a_name_closed_by_the_script_is_free_at_once(notifier, daemon):
    """Sent again before the service has said that it closed: a new
    notification, and each closing is told under the name."""
    notifier.send("job:notify Done", "job:notify_close", "job:notify Again")
    assert notifier.read_line() == "job:closed closed"
    assert notifier.ping() == []
    assert [call[1] for call in mock_calls(daemon, "Notify")] == [0, 0]
    emit(daemon, "NotificationClosed", "uu", [2, 1])
    assert notifier.read_line() == "job:closed expired"


@pytest.mark.parametrize("line, reason", [
    ("job:notify", "a notification needs a summary"),
    (r"job:notify icon=x \nbody only", "a notification needs a summary"),
    ("job:notify urgency=high Hello", "the urgency is low, normal or critical"),
    ("job:notify timeout=-2 Hello", "the time-out is a number of milliseconds, or -1 for the "
                                    "service's own, or 0 for never"),
    ("job:notify_action default Open", "the key default is the click on the notification itself"),
    ("job:notify_action open", "usage: notify_action KEY LABEL"),
    ("job:notify_close now", "usage: notify_close"),
])
def test_bad_data_is_refused_with_its_reason(notifier, daemon, line, reason):
    notifier.send(line)
    notifier.wait_for_reasons(1)
    # The complaint quotes the line decoded: an escaped line feed breaks it.
    assert notifier.errors() == ('ignoring command "%s"' % line.replace(r"\n", "\n")).split("\n")
    assert notifier.all_errors()[-1] == "  " + reason
    assert mock_calls(daemon, "Notify") == []


def test_without_a_service_the_notification_is_refused(panel, bus):
    p = panel(window_ui(), env=bus.env())
    p.send("job:notify Done", "job:notify_close")
    p.wait_for_reasons(2)
    assert p.all_errors() == ['ignoring command "job:notify Done"', NO_SERVICE,
                              'ignoring command "job:notify_close"',
                              "  no notification of that name is shown"]


def test_without_a_session_bus_the_reason_says_so(panel, tmp_path):
    env = dict(__import__("os").environ,
               DBUS_SESSION_BUS_ADDRESS="unix:path=%s" % (tmp_path / "no-bus"))
    p = panel(window_ui(), env=env)
    p.send("job:notify Done")
    p.wait_for_reasons(1)
    assert p.errors() == ['ignoring command "job:notify Done"']
    assert p.all_errors()[-1].startswith("  no session bus: ")


# The status icon.

TRAY = ('<object class="GtkStatusIcon" id="tray"><property name="icon-name">document-save</property>'
        '<property name="tooltip-text">Idle</property><property name="title">Backup</property></object>'
        '<object class="GtkMenu" id="tray_menu">'
        '<child><object class="GtkMenuItem" id="show_item"><property name="label">Show log</property>'
        '<property name="visible">1</property></object></child>'
        '<child><object class="GtkMenuItem" id="quit_item"><property name="label">Quit</property>'
        '<property name="visible">1</property></object></child></object>')


def start_watcher(bus, host=True):
    return bus.mock(WATCHER, "/StatusNotifierWatcher", "--template", str(WATCHER_TEMPLATE),
                    "--parameters", json.dumps({"host": host}))


@pytest.fixture
def watcher(bus):
    return start_watcher(bus)


class Item:
    """The tray item that a wirepanel registered, as a host sees it."""

    def __init__(self, bus, pid, path):
        self.bus = bus
        self.obj = bus.conn.get_object(bus.name_of_pid(pid), path)

    def prop(self, name):
        return self.obj.Get(ITEM_IFACE, name, dbus_interface=dbus.PROPERTIES_IFACE)

    def wait_prop(self, name, value, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        while self.prop(name) != value:
            assert time.monotonic() < deadline, "%s stays %r" % (name, self.prop(name))
            time.sleep(0.02)

    def menu(self):
        return self.bus.conn.get_object(self.obj.bus_name, self.prop("Menu"))


@pytest.fixture
def item(panel, bus, watcher):
    p = panel(window_ui(extra=TRAY), env=bus.env())
    [[path]] = wait_calls(watcher, "RegisterStatusNotifierItem")
    return p, Item(bus, p.proc.pid, path)


def test_the_icon_registers_with_what_the_ui_file_gives(item):
    p, it = item
    assert (it.prop("IconName"), it.prop("Title"), it.prop("Status")) == \
        ("document-save", "Backup", "Active")
    assert it.prop("ToolTip")[2] == "Idle"
    assert p.ping() == [] and p.all_errors() == []


def test_commands_change_the_items_properties(item):
    p, it = item
    p.send("tray:set_from_icon_name  emblem-ok ", "tray:set_tooltip_text 3 of 7 done",
           "tray:set_title Backup of home", "tray:set_attention_icon_name dialog-warning",
           "tray:set_attention 1")
    assert p.ping() == []
    assert (it.prop("IconName"), it.prop("ToolTip")[2], it.prop("Title"),
            it.prop("AttentionIconName"), it.prop("Status")) == \
        ("emblem-ok", "3 of 7 done", "Backup of home", "dialog-warning", "NeedsAttention")
    p.send("tray:set_visible 0")
    p.ping()
    assert it.prop("Status") == "Passive"
    p.send("tray:set_visible 1", "tray:set_attention 0")
    p.ping()
    assert it.prop("Status") == "Active"
    assert p.all_errors() == []


def test_activating_the_item_and_choosing_from_its_menu_write_lines(item):
    p, it = item
    it.obj.Activate(0, 0, dbus_interface=ITEM_IFACE)
    assert p.read_line() == "tray:activate "
    menu = it.menu()
    _, (_, _, children) = menu.GetLayout(0, -1, [], dbus_interface=MENU_IFACE)
    ids = {str(child[1]["label"]): int(child[0]) for child in children}
    assert set(ids) == {"Show log", "Quit"}
    menu.Event(ids["Quit"], "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
               dbus_interface=MENU_IFACE)
    assert p.read_line() == "quit_item:active Quit"
    # Blocked, the icon's activation writes nothing.
    p.send("tray:block 1")
    p.ping()
    it.obj.Activate(0, 0, dbus_interface=ITEM_IFACE)
    assert p.ping() == []


@pytest.mark.parametrize("line", ["tray:set_visible 2", "tray:set_from_icon_name  ",
                                  "tray:set_attention", "tray:ping"])
def test_bad_icon_commands_are_refused(item, line):
    p, _ = item
    p.send(line)
    p.wait_for_reasons(1)
    assert p.errors() == ['ignoring GtkStatusIcon command "%s"' % line]


def test_without_any_tray_one_line_says_so_and_commands_are_taken(panel, bus):
    p = panel(window_ui(extra=TRAY), env=bus.env())
    p.wait_stderr("no tray is running")
    p.send("tray:set_visible 0", "tray:set_from_icon_name emblem-ok", "tray:set_visible 1",
           "tray:set_attention 1")
    assert p.ping() == []
    assert p.all_errors() == ["no tray is running: the status icon tray shows once one starts"]


# On Wayland the toolkit itself reads its settings from the desktop portal.
@pytest.mark.x11
def test_a_ui_without_a_status_icon_never_touches_the_bus(panel, bus):
    p = panel(ui_text(None), env=bus.env())
    p.ping()
    assert not [n for n in bus.conn.list_names()
                if n.startswith(":") and bus.pid_of(n) == p.proc.pid]


def test_a_watcher_without_a_host_leaves_the_icon_to_the_old_tray(panel, bus):
    w = start_watcher(bus, host=False)
    p = panel(window_ui(extra=TRAY), env=bus.env())
    wait_calls(w, "RegisterStatusNotifierItem")
    p.wait_stderr("no tray is running")
    assert p.ping() == []


class XembedTray:
    """A system tray of the X11 kind that only takes dock requests."""

    def __init__(self):
        from Xlib import X, display
        self.d = display.Display()
        screen = self.d.screen()
        self.window = screen.root.create_window(0, 0, 1, 1, 0, screen.root_depth)
        selection = self.d.intern_atom("_NET_SYSTEM_TRAY_S%d" % self.d.get_default_screen())
        self.window.set_selection_owner(selection, X.CurrentTime)
        self.opcode = self.d.intern_atom("_NET_SYSTEM_TRAY_OPCODE")
        self.d.sync()

    def dock_requests(self, wait):
        """The dock requests that come within the time."""
        import select as sel
        requests, deadline = 0, time.monotonic() + wait
        while True:
            while self.d.pending_events():
                e = self.d.next_event()
                if e.type == 33 and e.client_type == self.opcode and e.data[1][1] == 0:
                    requests += 1
            left = deadline - time.monotonic()
            if left <= 0:
                return requests
            sel.select([self.d], [], [], left)

    def close(self):
        self.d.close()


@pytest.fixture
def xembed_tray():
    t = XembedTray()
    yield t
    t.close()


@pytest.mark.x11
def test_without_a_host_the_icon_docks_in_the_old_tray(panel, bus, xembed_tray):
    p = panel(window_ui(extra=TRAY), env=bus.env())
    p.ping()
    assert xembed_tray.dock_requests(1) >= 1
    p.send("tray:set_visible 0", "tray:set_visible 1")
    assert p.ping() == []
    assert xembed_tray.dock_requests(1) == 1
    assert p.all_errors() == []


@pytest.mark.x11
def test_with_a_host_the_icon_stays_out_of_the_old_tray(item, xembed_tray):
    p, it = item
    it.wait_prop("Status", "Active")
    xembed_tray.dock_requests(0.5)
    p.send("tray:set_visible 0", "tray:set_visible 1")
    assert p.ping() == []
    assert xembed_tray.dock_requests(1) == 0


def test_the_icon_follows_the_watcher_away_and_back(item, bus):
    p, _ = item
    first = bus.mocks[-1]
    first.terminate()
    first.wait(TIMEOUT)
    p.wait_stderr("no tray is running")
    w = start_watcher(bus)
    [[path]] = wait_calls(w, "RegisterStatusNotifierItem")
    it = Item(bus, p.proc.pid, path)
    p.send("tray:set_tooltip_text back")
    p.ping()
    assert it.prop("ToolTip")[2] == "back"
