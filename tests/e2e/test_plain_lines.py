"""Plain lines that once drew toolkit criticals, texts clients match
exactly, ids that the file never gave, reasons that name the real cause,
and an orderly end on a stop signal or at the end of the input."""
import os
import signal
import subprocess
import time

import pytest

from conftest import TIMEOUT, WIREPANEL, ui_text, window_ui

SHOWN = '<property name="visible">1</property>'

WIDGETS = window_ui(
    '<child><object class="GtkBox" id="box">' + SHOWN +
    '<property name="orientation">vertical</property>'
    '<child><object class="GtkCalendar" id="cal">' + SHOWN + '</object></child>'
    '<child><object class="GtkNotebook" id="nb">' + SHOWN +
    '<child><object class="GtkLabel" id="page">' + SHOWN +
    '<property name="label">page</property></object></child>'
    '<child type="tab"><object class="GtkLabel" id="tab">' + SHOWN +
    '<property name="label">t</property></object></child></object></child>'
    '<child><object class="GtkExpander" id="ex">' + SHOWN +
    '<property name="resize-toplevel">1</property>'
    '<child><object class="GtkLabel" id="inside">' + SHOWN +
    '<property name="label">one\ntwo\nthree\nfour\nfive\nsix</property></object></child>'
    '</object></child>'
    '<child><object class="GtkTreeView" id="tv">' + SHOWN +
    '<property name="model">store</property></object></child>'
    '<child><object class="GtkDrawingArea" id="chart">' + SHOWN + '</object></child>'
    '<child><object class="GtkComboBoxText" id="combo">' + SHOWN +
    '<items><item>a</item><item>b</item><item>c</item></items></object></child>'
    '</object></child>',
    '<object class="GtkListStore" id="store"><columns><column type="gchararray"/>'
    '<column type="GdkPixbuf"/></columns><data>'
    '<row><col id="0">x</col></row><row><col id="0">y</col></row>'
    '<row><col id="0">z</col></row></data></object>')

STRICT = dict(os.environ, G_DEBUG="fatal-criticals")


@pytest.fixture
def strict(panel):
    p = panel(WIDGETS, env=STRICT)
    p.ping()
    return p


@pytest.mark.parametrize("lines, reason", [
    (["cal:select_date 2026-02-10", "cal:mark_day 31"],
     "the month shown, 2026-02, has no day 31"),
    (["cal:select_date 2024-02-10", "cal:mark_day 29"], None),
    (["cal:select_date 2025-04-30", "cal:select_date 2024-02-29"], None),
    (["main:move 40 40", "tab:set_text a tab label much longer than the window was",
      "main:snapshot {tmp}/grown.svg"], None),
    (["main:resize 300 300", "main:snapshot {tmp}/resized.svg"], None),
    (["ex:set_expanded 1", "ex:set_expanded 0"], None),
    (["ex:set_expanded 1", "ex:set_expanded 0", "ex:set_expanded 1", "ex:set_expanded 0"], None),
    (["tab:style font-size: 1e9px;"], "numbers above 1000 in a font are refused"),
    (["tab:style font: 99999999px Sans;"], "numbers above 1000 in a font are refused"),
    (["tab:style font-size: nan"], "numbers in a style must be finite"),
    (["tab:style color: #9e9999; font-size: 999px;"], None),
    (["tab:style font-size: 100em;", "nb:style font-size: 20em;"],
     "font sizes above 2000 pixels are refused"),
], ids=["mark-day-feb", "mark-day-leap", "select-shorter-month", "snapshot-grown", "snapshot-resized",
        "expander-batch", "expander-twice", "css-px", "css-font", "css-nan", "css-colour",
        "css-em-of-em"])
def test_line_draws_no_critical(strict, tmp_path, lines, reason):
    strict.send(*[line.format(tmp=tmp_path) for line in lines])
    strict.ping()
    # A frame after the lines: criticals of the layout come there.
    time.sleep(0.3)
    strict.ping()
    assert strict.proc.poll() is None, strict.all_errors()
    errors = strict.all_errors()
    assert not [e for e in errors if "CRITICAL" in e], errors
    if reason is None:
        assert errors == []
    else:
        assert errors[-1] == "  " + reason
    for line in lines:
        if "snapshot" in line:
            assert os.path.getsize(line.split(" ", 1)[1].format(tmp=tmp_path)) > 0


def test_saved_row_and_set_cell_keep_their_own_wording(panel, tmp_path):
    p = panel(WIDGETS)
    p.send("tv:save %s" % (tmp_path / "rows"), "tv:set 0 1 picture")
    p.ping()
    # Standard error is read on its own: its lines may come after the ping.
    p.stderr.wait_for(lambda line: line == "column 1: GdkPixbuf not implemented")
    errors = p.all_errors()
    assert errors[:3] == ["column 1 not implemented: GdkPixbuf"] * 3
    assert errors[3] == "column 1: GdkPixbuf not implemented"
    assert (tmp_path / "rows").read_text() == "".join(
        "tv:set %d 0 %s\n" % (i, t) for i, t in enumerate("xyz"))


def test_combo_box_writes_a_line_only_when_its_choice_changes(panel):
    p = panel(WIDGETS)
    p.send("combo:remove 0", "combo:remove 5", "combo:set_active 1", "combo:remove 0",
           "combo:remove 0", "combo:remove 0")
    assert p.ping() == ["combo:active 1 c", "combo:active -1 "]


ID_LESS = ui_text(
    '<object class="GtkAdjustment" id="adj"><property name="upper">10</property>'
    '<property name="step-increment">1</property></object>'
    '<object class="GtkWindow" id="main"><child><object class="GtkBox">' + SHOWN +
    '<child><object class="GtkSpinButton" id="spin">' + SHOWN +
    '<property name="adjustment">adj</property></object></child>'
    '<child><object class="GtkSpinButton">' + SHOWN +
    '<property name="adjustment">adj</property></object></child>'
    '<child><object class="GtkComboBoxText" id="pick">' + SHOWN +
    '<property name="has-entry">1</property><items><item>Gamma</item></items>'
    '<child internal-child="entry"><object class="GtkEntry">' + SHOWN + '</object></child>'
    '</object></child>'
    '<child><object class="GtkEntry" id="prox:due_day">' + SHOWN + '</object></child>'
    '</object></child></object>')


def test_objects_without_an_id_write_no_line(panel):
    p = panel(ID_LESS)
    p.send("spin:set_text 5", "pick:set_active 0")
    assert p.ping() == ["spin:text 5.000000", "pick:active 0 Gamma"]
    p.send("___object_1___:ping")
    p.wait_for_reasons(1)
    assert p.errors()[-1] == 'ignoring command "___object_1___:ping"'


def test_an_id_no_command_can_reach_is_named_at_start_up(panel):
    p = panel(ID_LESS)
    p.ping()
    p.stderr.wait_for(lambda line: "no command can reach" in line)
    # Only the line of that id; the toolkit may add its own remarks.
    assert [e for e in p.all_errors() if "no command can reach" in e] == [
        "%s: no command can reach the id 'prox:due_day': a command names an id of letters, "
        "digits, '_' and '-' only" % p.ui]


@pytest.mark.parametrize("lines, complaint, reason", [
    (["tv:remove_row 7"], 'ignoring GtkTreeView command "tv:remove_row 7"',
     "the store has no row 7"),
    (["tv:set_cursor 5"], 'ignoring GtkTreeView command "tv:set_cursor 5"',
     "the store has no row 5"),
    (["tv:move_row 0 8"], 'ignoring GtkTreeView command "tv:move_row 0 8"',
     "the store has no row 8"),
    (["tv:set 0 9 x"], 'ignoring GtkTreeView command "tv:set 0 9 x"',
     "the store has no column 9; its columns are 0 to 1"),
    (["tv:remove_row 7 x"], 'ignoring GtkTreeView command "tv:remove_row 7 x"',
     "usage: remove_row ROW"),
    (["chart:set_source_rgba 1 bluish"],
     'ignoring GtkDrawingArea command "chart:set_source_rgba 1 bluish"',
     "'bluish' is not a colour: a name such as red, #rgb, #rrggbb, rgb(r,g,b) or rgba(r,g,b,a)"),
    (["chart:set_source_rgba 1 red\\nx\\\\y"],
     'ignoring GtkDrawingArea command "chart:set_source_rgba 1 red',
     "'red\\nx\\\\y' is not a colour: a name such as red, #rgb, #rrggbb, rgb(r,g,b) or "
     "rgba(r,g,b,a)"),
    (["main:load {tmp}/outer"], 'ignoring GtkTreeView command "tv:remove_row 9"',
     "{tmp}/outer:2: the store has no row 9"),
    (["main:load {tmp}/outer"], 'ignoring command "nope:x"', "{tmp}/inner:3: no object with that id"),
    (["main:load {tmp}/outer"], 'ignoring command "main:load {tmp}/missing"',
     "{tmp}/outer:4: cannot open the command file: No such file or directory"),
], ids=["row", "cursor-row", "sibling-row", "column", "syntax", "colour", "escaped",
        "in-file", "nested-file", "load-in-file"])
def test_reason_names_the_real_cause(panel, tmp_path, lines, complaint, reason):
    (tmp_path / "inner").write_text("# a comment\n\nnope:x\n")
    (tmp_path / "outer").write_text("# outer\ntv:remove_row 9\nmain:load %s/inner\n"
                                    "main:load %s/missing\n" % (tmp_path, tmp_path))
    p = panel(WIDGETS)
    p.send(*[line.format(tmp=tmp_path) for line in lines])
    p.ping()
    expected = "  " + reason.format(tmp=tmp_path)
    p.stderr.wait_for(lambda line: line == expected)
    errors = p.all_errors()
    start = errors.index(complaint.format(tmp=tmp_path))
    end = next(n for n in range(start, len(errors)) if errors[n].endswith('"'))
    assert errors[end + 1] == expected


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except FileNotFoundError:
        return False


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["TERM", "INT", "HUP"])
def test_stop_signal_ends_in_order(tmp_path, number):
    ui = tmp_path / "panel.ui"
    ui.write_text(WIDGETS)
    log = tmp_path / "log"
    fifo_in, fifo_out = tmp_path / "in", tmp_path / "out"
    started = subprocess.run([WIREPANEL, "-u", str(ui), "-i", str(fifo_in), "-o", str(fifo_out),
                              "-l", str(log), "-b"], capture_output=True, text=True,
                             timeout=TIMEOUT)
    assert started.returncode == 0, started.stderr
    pid = int(started.stdout)
    # The ping's answer shows the command carried out; the log, which is
    # written out at the end, must hold it then.
    with open(fifo_in, "w") as w, open(fifo_out) as r:
        w.write("tab:set_text logged\nmain:ping\n")
        w.flush()
        assert r.readline() == "main:ping \n"
    deadline = time.monotonic() + TIMEOUT
    os.kill(pid, number)
    # Not our child: its end shows in /proc (gone, or a zombie where
    # nobody reaps orphans).
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    assert not alive(pid)
    assert not fifo_in.exists() and not fifo_out.exists()
    assert "tab:set_text logged" in log.read_text()


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGINT, signal.SIGHUP],
                         ids=["TERM", "INT", "HUP"])
def test_stop_signal_gives_its_status(panel, number):
    p = panel(WIDGETS)
    p.ping()
    p.proc.send_signal(number)
    assert p.wait_exit() == -number
    assert not p.in_path.exists() and not p.out_path.exists()


def test_end_of_input_ends_a_coprocess_with_q(tmp_path):
    ui = tmp_path / "panel.ui"
    ui.write_text(WIDGETS)
    proc = subprocess.run([WIREPANEL, "-u", str(ui), "-q"], input=b"combo:set_active 0\nmain:ping\n",
                          capture_output=True, timeout=TIMEOUT)
    assert (proc.returncode, proc.stdout, proc.stderr) == (0, b"combo:active 0 a\nmain:ping \n", b"")


def test_end_of_input_keeps_the_window_without_q(panel):
    p = panel(WIDGETS, stdio=True)
    p.ping()
    p.proc.stdin.close()
    time.sleep(0.5)
    assert p.proc.poll() is None
