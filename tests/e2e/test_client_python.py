"""The Python client module against the real binary: data and payloads
survive the line format whatever they hold, a failed start says why,
events come by iteration, callback and time-out, ping and ask keep other
events queued, the browser mode starts, asyncio does the same, and
wirepanel ends with the program however the program ends."""
import asyncio
import os
import re
import socket
import subprocess
import sys
import textwrap
import time
import urllib.request
from pathlib import Path

import pytest

from conftest import ROOT, TIMEOUT, WIREPANEL, ui_text, window_ui

sys.path.insert(0, str(ROOT / "clients"))
import wirepanel  # noqa: E402
from wirepanel import Event  # noqa: E402

WIREPANEL_WEB = os.environ.get("WIREPANEL_WEB", str(Path(WIREPANEL).parent / "wirepanel-web"))

FORM = window_ui(
    '<child><object class="GtkBox" id="box"><property name="visible">1</property>'
    '<property name="orientation">vertical</property>'
    '<child><object class="GtkEntry" id="name"><property name="visible">1</property></object></child>'
    '<child><object class="GtkCheckButton" id="agree"><property name="visible">1</property>'
    '<property name="label">Agree</property></object></child>'
    '<child><object class="GtkButton" id="ok"><property name="visible">1</property>'
    '<property name="label">OK</property></object></child>'
    '</object></child>')

# Texts that the line format must carry unchanged, both ways.
AWKWARD = [
    pytest.param("a\\b", id="backslash"),
    pytest.param("ends in \\", id="trailing-backslash"),
    pytest.param("\\\\", id="two-backslashes"),
    pytest.param("\\n", id="backslash-n-as-text"),
    pytest.param("one\ntwo", id="line-feed"),
    pytest.param("\n", id="only-a-line-feed"),
    pytest.param("cr\rhere", id="carriage-return"),
    pytest.param("\\r\r", id="backslash-r-and-cr"),
    pytest.param("tab\there", id="tab"),
    pytest.param("  blanks around  ", id="blanks"),
    pytest.param("a:b c:d", id="colons"),
    pytest.param("# not a comment", id="hash"),
    pytest.param("Grüße, 東京 🙂", id="utf-8"),
    pytest.param("\\\n\\", id="mixed"),
]


@pytest.fixture
def form(tmp_path):
    path = tmp_path / "form.ui"
    path.write_text(FORM)
    return path


@pytest.fixture
def panel(form):
    with wirepanel.start(form, program=WIREPANEL, timeout=TIMEOUT) as p:
        yield p


@pytest.fixture(scope="module")
def shared_panel(tmp_path_factory):
    path = tmp_path_factory.mktemp("shared") / "form.ui"
    path.write_text(FORM)
    with wirepanel.start(path, program=WIREPANEL, timeout=TIMEOUT) as p:
        yield p


@pytest.fixture(scope="module")
def ask_is_known(tmp_path_factory):
    """The state request "ID:ask"; its tests wait where the binary lacks it."""
    path = tmp_path_factory.mktemp("probe") / "form.ui"
    path.write_text(FORM)
    proc = subprocess.run([WIREPANEL, "-u", str(path)], input="name:ask\nmain:main_quit\n",
                          capture_output=True, text=True, timeout=TIMEOUT)
    if "has no action 'ask'" in proc.stderr:
        pytest.skip("this wirepanel does not know the action \"ask\" yet")


def gone(pid):
    """Whether the process has ended (a zombie counts as ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rpartition(")")[2].split()[0] == "Z"
    except OSError:
        return True


def wait_gone(pid, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while not gone(pid):
        assert time.monotonic() < deadline, "wirepanel %d is still running" % pid
        time.sleep(0.05)


# A line longer than one read of the channel, with two-byte characters and
# escapes all through it.
LONG = pytest.param("é\\" * 20000, id="long-line")


@pytest.mark.parametrize("text", AWKWARD + [LONG])
def test_text_round_trips_through_wirepanel(shared_panel, text):
    shared_panel["name"].set_text(text)
    assert shared_panel.read(timeout=TIMEOUT) == Event("name", "text", text)


@pytest.mark.parametrize("text", AWKWARD)
def test_escape_and_unescape_are_inverse(text):
    escaped = wirepanel.escape(text)
    assert "\n" not in escaped and "\r" not in escaped
    assert wirepanel.unescape(escaped) == text


@pytest.mark.parametrize("line, event", [
    (b"ok:clicked ", Event("ok", "clicked", "")),
    (b"name:text a\\\\b\\nc", Event("name", "text", "a\\b\nc")),
    (b"t:gchararray 0 1 two  blanks", Event("t", "gchararray", "0 1 two  blanks")),
    (b"name:text dropped\\", Event("name", "text", "dropped")),
    (b"name:text \xff\xfe", Event("name", "text", "\udcff\udcfe")),
])
def test_feedback_lines_are_split_and_unescaped(line, event):
    assert wirepanel.parse_feedback(line) == event


@pytest.mark.parametrize("args, line", [
    (("name", "set_text", "Ada"), b"name:set_text Ada\n"),
    (("name", "set_text"), b"name:set_text \n"),
    (("chart", "move_to", 1, 2.5), b"chart:move_to 1 2.5\n"),
    (("agree", "set_active", True), b"agree:set_active 1\n"),
    (("my-list", "set", "0 1 a\nb"), b"my-list:set 0 1 a\\nb\n"),
])
def test_command_lines(args, line):
    assert wirepanel.command_line(*args) == line


@pytest.mark.parametrize("id, action, data", [
    ("a b", "ping", ""), ("a\nmain", "main_quit", ""), ("", "ping", ""), ("a.b", "ping", ""),
    ("main", "main-quit", ""), ("main", "ping\nmain:main_quit", ""), ("name", "set_text", "a\0b"),
])
def test_lines_that_cannot_be_sent_are_refused(id, action, data):
    with pytest.raises(ValueError):
        wirepanel.command_line(id, action, data)


@pytest.mark.parametrize("mode", [{}, {"fifos": True}, {"fifos": True, "background": True}],
                         ids=["streams", "fifos", "background"])
def test_each_way_of_starting_talks_and_ends(tmp_path, form, mode):
    panel = wirepanel.start(form, program=WIREPANEL, timeout=TIMEOUT, **mode)
    panel.send("name", "set_text", "Ada")
    panel.ping()
    assert panel.read(timeout=TIMEOUT) == Event("name", "text", "Ada")
    pid = panel.pid
    assert panel.close() == (None if mode.get("background") else 0)
    wait_gone(pid)
    assert not panel.running
    with pytest.raises(wirepanel.Ended):
        panel.send("name", "set_text", "late")


@pytest.mark.parametrize("mode", [{}, {"fifos": True, "background": True}],
                         ids=["streams", "background"])
def test_complaints_reach_standard_error_by_the_close(form, capsys, mode):
    panel = wirepanel.start(form, program=WIREPANEL, timeout=TIMEOUT, **mode)
    panel.send("nosuch", "ping")
    panel.ping()
    panel.close()
    assert capsys.readouterr().err == 'ignoring command "nosuch:ping "\n  no object with that id\n'


def test_fifos_given_by_path_are_made_and_removed(tmp_path, form):
    paths = (tmp_path / "to-panel", tmp_path / "from-panel")
    with wirepanel.start(form, fifos=paths, program=WIREPANEL, timeout=TIMEOUT) as panel:
        assert all(p.exists() for p in paths)
        panel.ping()
    assert not any(p.exists() for p in paths)


@pytest.mark.parametrize("ui, mode, message", [
    (None, {}, "Failed to open file “{ui}”: No such file or directory"),
    (None, {"fifos": True}, "Failed to open file “{ui}”: No such file or directory"),
    (None, {"fifos": True, "background": True}, "Failed to open file “{ui}”: No such file or directory"),
    ('<?xml version="1.0"?>\n<interface>\n<object class="GtkWindow" id="main">\n</interfac>\n', {},
     "{ui}:4:12 not well-formed XML: Opening and ending tag mismatch: object line 3 and interfac"),
    (ui_text('<object class="GtkBox" id="main"/>'), {}, "no toplevel window with id 'main' in {ui}"),
    (FORM, {"background": True}, "parameter -b requires both -i and -o"),
], ids=["missing", "missing-fifos", "missing-background", "bad-xml", "no-main", "b-without-fifos"])
def test_failed_start_raises_wirepanels_message_and_status(tmp_path, ui, mode, message):
    path = tmp_path / "panel.ui"
    if ui is not None:
        path.write_text(ui)
    with pytest.raises(wirepanel.StartError) as caught:
        wirepanel.start(path, program=WIREPANEL, timeout=TIMEOUT, **mode)
    assert (caught.value.message, caught.value.status) == (message.format(ui=path), 1)
    assert str(caught.value) == "wirepanel did not start (exit status 1): " + message.format(ui=path)
    assert list(tmp_path.iterdir()) == ([path] if ui is not None else [])


def test_events_by_iteration_until_wirepanel_ends(panel):
    panel["name"].set_text("Ada")
    panel["agree"].force()
    panel["ok"].force()
    panel["main"].main_quit()
    assert list(panel) == [Event("name", "text", "Ada"), Event("agree", "1", ""),
                           Event("ok", "clicked", "")]
    assert panel.read() is None


def test_callbacks_by_id_and_tag(panel):
    seen = []
    panel.on("agree", callback=lambda e: seen.append(("agree", e.tag)))
    panel.on(None, "clicked", lambda e: seen.append(("any-clicked", e.id)))

    @panel.on("ok", "clicked")
    def submit(event):
        seen.append(("ok", event.payload))
        panel.close()

    panel["agree"].force()
    panel["name"].set_text("no callback")
    panel["ok"].force()
    assert panel.read(timeout=TIMEOUT) == Event("name", "text", "no callback")
    panel.run()
    assert seen == [("agree", "1"), ("any-clicked", "ok"), ("ok", "")]
    assert panel.status == 0


def test_read_times_out_and_goes_on(panel):
    started = time.monotonic()
    with pytest.raises(TimeoutError):
        panel.read(timeout=0.3)
    assert 0.3 <= time.monotonic() - started < 0.3 + TIMEOUT / 2
    panel["ok"].force()
    assert panel.read(timeout=TIMEOUT) == Event("ok", "clicked", "")


def test_ping_waits_for_earlier_commands_and_keeps_their_events(panel):
    for n in range(50):
        panel["name"].set_text(n)
    panel.ping()
    assert [panel.read(timeout=0) for _ in range(50)] == \
        [Event("name", "text", str(n)) for n in range(50)]
    with pytest.raises(TimeoutError):
        panel.read(timeout=0.1)


def test_ping_of_an_unknown_id_times_out(panel):
    with pytest.raises(TimeoutError):
        panel.ping("nosuch", timeout=0.5)
    panel.ping()


def test_ask_returns_the_state_and_keeps_other_events(ask_is_known, panel):
    panel["name"].set_text("Ada")
    panel["ok"].force()
    assert panel.ask("name") == [Event("name", "text", "Ada")]
    assert panel.ask("agree") == [Event("agree", "0", "")]
    assert [panel.read(timeout=TIMEOUT) for _ in range(2)] == \
        [Event("name", "text", "Ada"), Event("ok", "clicked", "")]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.mark.parametrize("port", [None, free_port()], ids=["first-free-port", "given-port"])
def test_browser_mode_starts_and_serves(form, port):
    with wirepanel.start(form, web=True, port=port, program=WIREPANEL_WEB, timeout=TIMEOUT) as panel:
        match = re.fullmatch(r"http://127\.0\.0\.1:(\d+)/\?token=[0-9a-f]{32}", panel.url or "")
        assert match, panel.url
        if port:
            assert int(match.group(1)) == port
        # The token is exchanged for a cookie on the way to the page.
        direct = urllib.request.build_opener(urllib.request.ProxyHandler({}),
                                             urllib.request.HTTPCookieProcessor())
        with direct.open(panel.url, timeout=TIMEOUT) as page:
            assert page.status == 200
        panel["name"].set_text("from the browser mode")
        assert panel.read(timeout=TIMEOUT) == Event("name", "text", "from the browser mode")
    assert panel.status == 0


def test_browser_mode_failure_carries_its_message(form):
    with pytest.raises(wirepanel.StartError) as caught:
        wirepanel.start(form, web=True, background=True, fifos=True, program=WIREPANEL_WEB,
                        timeout=TIMEOUT)
    assert caught.value.status == 1
    assert caught.value.message.startswith("wirepanel-web: -b is not supported")


def test_asyncio(form):
    async def main():
        panel = await wirepanel.start_async(form, program=WIREPANEL, timeout=TIMEOUT)
        async with panel:
            clicks = []

            async def on_click(event):
                await asyncio.sleep(0)
                clicks.append(event)

            panel.on("ok", "clicked", on_click)
            panel["name"].set_text("Ada")
            await panel.ping()
            assert await panel.read(timeout=0) == Event("name", "text", "Ada")
            with pytest.raises(TimeoutError):
                await panel.read(timeout=0.2)
            panel["ok"].force()
            panel["agree"].force()
            panel["main"].main_quit()
            assert [event async for event in panel] == [Event("agree", "1", "")]
            assert clicks == [Event("ok", "clicked", "")]
        return panel.status

    assert asyncio.run(asyncio.wait_for(main(), 3 * TIMEOUT)) == 0


def test_asyncio_ask(ask_is_known, form):
    async def main():
        async with await wirepanel.start_async(form, fifos=True, program=WIREPANEL) as panel:
            panel["name"].set_text("Ada")
            assert await panel.ask("name") == [Event("name", "text", "Ada")]
            assert await panel.read(timeout=TIMEOUT) == Event("name", "text", "Ada")
        return panel.status

    assert asyncio.run(asyncio.wait_for(main(), 3 * TIMEOUT)) == 0


@pytest.mark.parametrize("fifos", [None, True], ids=["streams", "fifos"])
def test_asyncio_failed_start(tmp_path, fifos):
    async def main():
        with pytest.raises(wirepanel.StartError) as caught:
            await wirepanel.start_async(tmp_path / "none.ui", fifos=fifos, program=WIREPANEL)
        return caught.value

    error = asyncio.run(asyncio.wait_for(main(), 3 * TIMEOUT))
    assert (error.message, error.status) == (
        "Failed to open file “%s”: No such file or directory" % (tmp_path / "none.ui"), 1)
    assert list(tmp_path.iterdir()) == []


# A program that starts a panel, says wirepanel's process id and ends in
# the way given: wirepanel must end with it.
ENDINGS = {
    "returns": "",
    "raises": "raise SystemError('a bug')",
    "exits": "sys.exit(3)",
    "killed": "os.kill(os.getpid(), signal.SIGKILL)",
    "with-block": "with panel: pass\nprint('closed', flush=True)\ntime.sleep(60)",
}


@pytest.mark.parametrize("fifos", [None, True], ids=["streams", "fifos"])
@pytest.mark.parametrize("ending", ENDINGS)
def test_wirepanel_ends_with_the_program(tmp_path, form, fifos, ending):
    script = tmp_path / "prog.py"
    script.write_text(textwrap.dedent("""\
        import os, signal, sys, time
        sys.path.insert(0, %r)
        import wirepanel
        panel = wirepanel.start(%r, fifos=%r, program=%r)
        print(panel.pid, flush=True)
        """) % (str(ROOT / "clients"), str(form), fifos, WIREPANEL) + ENDINGS[ending] + "\n")
    proc = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, env=dict(os.environ, TMPDIR=str(tmp_path)))
    try:
        pid = int(proc.stdout.readline())
        wait_gone(pid)
        if ending == "with-block":
            assert proc.stdout.readline() == "closed\n"
        else:
            proc.wait(TIMEOUT)
    finally:
        proc.kill()
        proc.communicate()
    if ending != "killed":      # killed, wirepanel cannot tidy up
        assert sorted(p.name for p in tmp_path.iterdir()) == ["form.ui", "prog.py"]
