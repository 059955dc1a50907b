"""A widget tells its state on "ask" in the exact form of its feedback, and
"save FILE" writes the commands that bring a form back after a restart."""
import os
import re

import pytest

from conftest import window_ui
from test_saving import OLD, existing, without_write_override


def shown(child):
    return child.replace('">', '"><property name="visible">1</property>', 1)


WIDGETS = [
    '<object class="GtkSwitch" id="sw"></object>',
    '<object class="GtkToggleButton" id="tb"><property name="label">t</property></object>',
    '<object class="GtkCheckButton" id="cb"><property name="label">c</property></object>',
    '<object class="GtkRadioButton" id="r1"><property name="label">1</property></object>',
    '<object class="GtkRadioButton" id="r2"><property name="label">2</property>'
    '<property name="group">r1</property></object>',
    '<object class="GtkRadioButton" id="r3"><property name="label">3</property>'
    '<property name="group">r1</property></object>',
    '<object class="GtkEntry" id="e"></object>',
    '<object class="GtkSpinButton" id="spin"><property name="adjustment">spin_adj</property>'
    '<property name="digits">2</property></object>',
    '<object class="GtkScale" id="scale"><property name="adjustment">scale_adj</property>'
    '</object>',
    '<object class="GtkCalendar" id="cal"></object>',
    '<object class="GtkComboBoxText" id="combo"><items><item>a</item><item>b</item>'
    '<item>c</item></items></object>',
    '<object class="GtkColorButton" id="color"></object>',
    '<object class="GtkFontButton" id="font"></object>',
    '<object class="GtkFileChooserButton" id="chooser"></object>',
    '<object class="GtkLabel" id="label"><property name="label">x</property></object>',
    '<object class="GtkProgressBar" id="progress"></object>',
    '<object class="GtkSpinner" id="spinner"></object>',
    '<object class="GtkStatusbar" id="status"></object>',
    '<object class="GtkImage" id="image"></object>',
    '<object class="GtkButton" id="button"><property name="label">b</property></object>',
    '<object class="GtkFrame" id="frame"><property name="label">f</property></object>',
    '<object class="GtkExpander" id="expander"><property name="label">x</property>'
    '<child><object class="GtkLabel"><property name="visible">1</property>'
    '<property name="label">inside</property></object></child></object>',
    '<object class="GtkNotebook" id="notebook">'
    + "".join('<child><object class="GtkLabel"><property name="visible">1</property>'
              '<property name="label">page %d</property></object></child>' % i
              for i in range(3)) + '</object>',
    '<object class="GtkTextView" id="text"></object>',
    '<object class="GtkTreeView" id="tree"><property name="model">store</property>'
    '<child internal-child="selection"><object class="GtkTreeSelection" id="tree_sel"/>'
    '</child></object>',
    '<object class="GtkDrawingArea" id="area"><property name="width-request">120</property>'
    '<property name="height-request">40</property></object>',
    '<object class="GtkSeparator" id="rule"></object>',
]
FORM = window_ui(
    '<child><object class="GtkBox" id="box"><property name="visible">1</property>'
    '<property name="orientation">vertical</property>'
    + "".join('<child>%s</child>' % shown(w) for w in WIDGETS) + '</object></child>',
    '<object class="GtkAdjustment" id="spin_adj"><property name="upper">100</property>'
    '<property name="step-increment">1</property></object>'
    '<object class="GtkAdjustment" id="scale_adj"><property name="upper">100</property>'
    '<property name="step-increment">1</property></object>'
    '<object class="GtkListStore" id="store"><columns><column type="gchararray"/>'
    '<column type="gint"/></columns><data><row><col id="0">Ann</col><col id="1">3</col></row>'
    '<row><col id="0">Bob</col><col id="1">7</col></row></data></object>')

# A class with feedback, a command that changes its state, and the line
# that the change writes: the answer to "ask" is that very line.
FEEDBACK_CASES = {
    "switch": ("sw", ["sw:set_active 1"], ["sw:1 "]),
    "toggle button": ("tb", ["tb:set_active 1"], ["tb:1 "]),
    "check button": ("cb", ["cb:set_active 1"], ["cb:1 "]),
    "radio button chosen": ("r2", ["r2:set_active 1"], ["r2:1 "]),
    "radio button left": ("r1", ["r2:set_active 1"], ["r1:0 "]),
    "entry": ("e", ["e:set_text two\\nlines and a \\\\"], ["e:text two\\nlines and a \\\\"]),
    "spin button": ("spin", ["spin:set_text 2.5"], ["spin:text 2.500000"]),
    "scale": ("scale", ["scale:set_value 30"], ["scale:value 30.000000"]),
    "calendar": ("cal", ["cal:select_date 2024-03-01"], ["cal:clicked 2024-03-01"]),
    "text combo box": ("combo", ["combo:set_active 1"], ["combo:active 1 b"]),
    "tree view": ("tree", ["tree:set_cursor 1"],
                  ["tree:clicked ", "tree:gchararray 1 0 Bob", "tree:gint 1 1 7"]),
}


@pytest.fixture
def form(panel):
    p = panel(FORM)
    p.ping()
    return p


def answer(p, widget):
    p.send(widget + ":ask")
    return p.ping()


@pytest.mark.parametrize("case", FEEDBACK_CASES)
def test_the_answer_is_the_line_the_change_wrote(form, case):
    widget, commands, lines = FEEDBACK_CASES[case]
    form.send(*commands)
    written = [line for line in form.ping() if line.startswith(widget + ":")]
    assert written[-len(lines):] == lines
    assert answer(form, widget) == lines
    assert form.errors() == []


@pytest.mark.parametrize("widget, force_line", [
    ("spin", "spin:text 0.000000"), ("scale", "scale:value 0.000000"), ("e", "e:text "),
    ("combo", "combo:active -1 "), ("chooser", "chooser:file ")])
def test_the_answer_is_the_line_that_force_writes(form, widget, force_line):
    form.send(widget + ":force")
    assert form.ping() == [force_line]
    assert answer(form, widget) == [force_line]


# Classes without feedback of their own tell what a person sees.
SEEN_CASES = {
    "label": ("label", ["label:set_text two\\nlines"], ["label:text two\\nlines"]),
    "text view": ("text", ["text:set_text a\\nb"], ["text:text a\\nb"]),
    "progress bar": ("progress", ["progress:set_fraction 0.25"], ["progress:fraction 0.250000"]),
    "spinner": ("spinner", ["spinner:start"], ["spinner:active 1"]),
    "status bar": ("status", ["status:push_id net Ready"], ["status:text Ready"]),
    "image": ("image", ["image:set_from_icon_name edit-copy"], ["image:icon edit-copy"]),
    "button": ("button", ["button:set_label Go"], ["button:label Go"]),
    "frame": ("frame", ["frame:set_label Box"], ["frame:label Box"]),
    "expander": ("expander", ["expander:set_expanded 1"], ["expander:expanded 1"]),
    "notebook": ("notebook", ["notebook:set_current_page 2"], ["notebook:page 2"]),
    "colour button": ("color", ["color:set_color #ff0000"], ["color:color rgb(255,0,0)"]),
    "font button": ("font", ["font:set_font_name Serif 14"], ["font:font Serif 14"]),
    "any other widget": ("rule", ["rule:set_sensitive 0"], ["rule:visible 1", "rule:sensitive 0"]),
}


@pytest.mark.parametrize("case", SEEN_CASES)
def test_a_class_without_feedback_tells_what_a_person_sees(form, case):
    widget, commands, lines = SEEN_CASES[case]
    form.send(*commands)
    form.ping()
    assert answer(form, widget) == lines
    assert form.errors() == []


def test_sizes_are_those_laid_out(form):
    (area,) = answer(form, "area")
    width, height = map(int, re.fullmatch(r"area:size (\d+) (\d+)", area).groups())
    assert width >= 120 and height >= 40
    (window,) = answer(form, "main")
    assert re.fullmatch(r"main:size \d+ \d+", window)


def test_asking_while_blocked_answers_and_changes_nothing(form):
    form.send("e:block 1", "e:set_text quiet", "cb:block 1", "cb:set_active 1")
    assert form.ping() == []
    everything = ["sw", "cb", "r1", "e", "spin", "scale", "cal", "combo", "tree", "text", "main"]
    form.send(*(w + ":ask" for w in everything))
    first = form.ping()
    assert "e:text quiet" in first and "cb:1 " in first
    # A second round answers the same: asking moved nothing, and no
    # feedback line came in between.
    form.send(*(w + ":ask" for w in everything))
    assert form.ping() == first
    assert form.errors() == []


def test_an_answer_waits_for_the_click_that_force_started(form):
    form.send("cb:force", "cb:ask")
    assert [form.read_line(), form.read_line()] == ["cb:1 ", "cb:1 "]
    assert form.ping() == []


def test_asking_with_data_is_refused(form):
    form.send("e:ask now")
    assert form.ping() == []
    form.wait_for_reasons(1)
    assert form.errors() == ['ignoring GtkEntry command "e:ask now"']


FILL = ["sw:set_active 1", "tb:set_active 1", "cb:set_active 1", "r3:set_active 1",
        "e:set_text filled in\\nwith a \\\\ too", "spin:set_text 42.125", "scale:set_value 66.5",
        "cal:select_date 2021-07-09", "combo:append_text d", "combo:set_active 3",
        "color:set_color rgb(10,20,30)", "font:set_font_name Monospace 9",
        "label:set_text new label", "progress:set_fraction 0.3", "spinner:start",
        "status:push Saved", "image:set_from_icon_name edit-paste", "button:set_label Again",
        "frame:set_label Other", "expander:set_expanded 1", "notebook:set_current_page 1",
        "text:set_text first\\nsecond", "tree:set 2 0 Cyd", "tree:set 2 1 9", "tree:set_cursor 2",
        "rule:set_visible 0"]
CHANGE = ["sw:set_active 0", "tb:set_active 0", "cb:set_active 0", "r1:set_active 1",
          "e:set_text other", "spin:set_text 1", "scale:set_value 2", "cal:select_date 2000-01-01",
          "combo:remove 0", "combo:set_active 0", "color:set_color blue",
          "font:set_font_name Sans 20", "label:set_text changed", "progress:set_fraction 1",
          "spinner:stop", "status:push Changed", "image:set_from_icon_name edit-cut",
          "button:set_label Changed", "frame:set_label Changed", "expander:set_expanded 0",
          "notebook:set_current_page 0", "text:set_text changed", "tree:insert_row end",
          "tree:set 0 0 Zed", "tree:set_cursor 0", "rule:set_visible 1"]
ASKED = ["sw", "tb", "cb", "r1", "r2", "r3", "e", "spin", "scale", "cal", "combo", "color",
         "font", "label", "progress", "spinner", "status", "image", "button", "frame",
         "expander", "notebook", "text", "tree", "rule"]


def answers(p):
    p.send(*(w + ":ask" for w in ASKED))
    return p.ping()


@pytest.mark.parametrize("restart", [False, True], ids=["changed in place", "after a restart"])
def test_a_saved_form_loads_back_as_it_was(panel, tmp_path, restart):
    p = panel(FORM)
    p.send(*FILL)
    p.ping()
    before = answers(p)
    saved = tmp_path / "form.cmd"
    p.send("main:save %s" % saved)
    p.ping()
    assert p.errors() == []
    if restart:
        # The exit status is not the subject: under the leak checker the
        # toolkit, quit soon after showing a form this large, at times
        # loses a buffer of its own.
        p.quit()
        p = panel(FORM)
    else:
        p.send(*CHANGE)
        p.ping()
        assert answers(p) != before
    p.send("x:load %s" % saved)
    p.ping()
    assert answers(p) == before
    assert p.errors() == []


def test_a_saved_file_restores_in_order(form, tmp_path):
    """Each container after what it holds, a combo box's items before its
    choice, the active radio button after the others."""
    saved = tmp_path / "form.cmd"
    form.send("r2:set_active 1", "main:save %s" % saved)
    form.ping()
    lines = saved.read_text().splitlines()
    ids = [line.split(":", 1)[0] for line in lines]
    assert lines[-1] == "r2:set_active 1"
    assert ids.index("r1") < ids.index("r3") < len(ids) - 1
    combo = [line for line in lines if line.startswith("combo:")]
    assert combo == ["combo:remove_all ", "combo:append_text a", "combo:append_text b",
                     "combo:append_text c", "combo:set_active -1"]
    assert lines[-2].startswith("main:resize ")
    assert ids[-4:-2] == ["box", "box"]
    # Objects without an id, and non-widgets, are not saved.
    assert not any(i.startswith("___") or i in ("store", "spin_adj", "tree_sel") for i in ids)


def test_saving_one_widget_writes_its_own_lines(form, tmp_path):
    saved = tmp_path / "entry.cmd"
    form.send("e:set_text hello", "e:save %s" % saved)
    form.ping()
    assert saved.read_text() == "e:set_text hello\n"


def test_a_save_that_cannot_be_written_gives_its_reason_and_keeps_the_old_file(panel, tmp_path):
    locked = tmp_path / "locked"
    locked.mkdir()
    target = existing(locked / "form.cmd")
    os.chmod(locked, 0o555)
    try:
        p = panel(FORM, preexec=without_write_override)
        p.send("main:save %s" % target)
        p.ping()
        complaint = 'ignoring GtkWindow command "main:save %s"' % target
        p.wait_stderr(complaint)
        p.wait_for_reasons(1)
        lines = p.all_errors()
        assert lines[lines.index(complaint) + 1] == "  cannot open the file: Permission denied"
        assert target.read_bytes() == OLD
        assert os.listdir(locked) == ["form.cmd"]
    finally:
        os.chmod(locked, 0o755)
