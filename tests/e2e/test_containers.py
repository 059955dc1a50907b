"""Stacks, revealers, popovers, paned views, list and flow boxes, icon
views, info and header bars, assistants, the other window classes and the
chooser widgets: what their commands do, the lines that a person's action
writes, and that none writes a line on its own. Then a window that asks
before it closes, and a drawing area that tells its size."""
import os

import pytest

from conftest import ui_text, window_ui, xdotool
from test_feedback_person import (click, close_and_read, is_viewable, own_window, read_until,
                                  send_delete_window, wait_until)


def obj(cls, wid, props="", inner="", packing=""):
    """An object of the description, shown, with an id unless wid is None."""
    ident = ' id="%s"' % wid if wid else ""
    return ('<object class="%s"%s><property name="visible">1</property>%s%s</object>%s'
            % (cls, ident, props, inner, packing))


def child(*args, **kwargs):
    return "<child>%s</child>" % obj(*args, **kwargs)


def prop(name, value):
    return '<property name="%s">%s</property>' % (name, value)


def label(wid, text, props=""):
    return child("GtkLabel", wid, prop("label", text) + props)


def page(wid, name):
    return ("<child>%s</child>" % obj("GtkLabel", wid, prop("label", name),
                                      packing='<packing>%s%s</packing>'
                                      % (prop("name", name), prop("title", name.title()))))


ROW_HEIGHT = prop("height-request", 30)

STACK = (child("GtkStackSwitcher", "switcher", prop("stack", "stack") + ROW_HEIGHT)
         + child("GtkStack", "stack", "", page("one", "one") + page("two", "two")))
SIDEBAR = (child("GtkStackSidebar", "sidebar", prop("stack", "stack") + prop("height-request", 80))
           + child("GtkStack", "stack", "", page("one", "one") + page("two", "two")))
PANED = child("GtkPaned", "paned", prop("position", 100) + prop("width-request", 300),
              label("left", "left") + label("right", "right"))
LIST_BOX = child("GtkListBox", "lb", "", child("GtkListBoxRow", "row_a", ROW_HEIGHT,
                                                   label(None, "A"))
                 + label("row_b", "B", ROW_HEIGHT) + label(None, "C", ROW_HEIGHT))
FLOW_BOX = child("GtkFlowBox", "fb", prop("max-children-per-line", 1),
                 label("fa", "FA", ROW_HEIGHT) + label("fbb", "FB", ROW_HEIGHT))
ICON_STORE = ('<object class="GtkListStore" id="icons"><columns><column type="gchararray"/>'
              '</columns><data><row><col id="0">alpha</col></row><row><col id="0">beta</col>'
              '</row><row><col id="0">gamma</col></row></data></object>')
ICON_VIEW = child("GtkIconView", "iv", prop("model", "icons") + prop("text-column", 0)
                  + prop("columns", 1) + prop("item-padding", 0) + prop("row-spacing", 0)
                  + prop("margin", 0))
INFO_BAR = child("GtkInfoBar", "ib", prop("show-close-button", 1))
HEADER_BAR = child("GtkHeaderBar", "hb", prop("title", "Title"))
POPOVER = child("GtkMenuButton", "mb", prop("popover", "pop"))
POPOVER_OBJECT = ('<object class="GtkPopover" id="pop"><child>%s</child></object>'
                  % obj("GtkLabel", "popl", prop("label", "popped")))
CHOOSERS = (child("GtkColorChooserWidget", "cc") + child("GtkFontChooserWidget", "fc")
            + child("GtkFileChooserWidget", "fcw"))
MESSAGE = ('<object class="GtkMessageDialog" id="md">%s</object>'
           % (prop("title", "message") + prop("text", "Sure?") + prop("buttons", "yes-no")))
ASSISTANT = ('<object class="GtkAssistant" id="asst">%s<child>%s</child><child>%s</child></object>'
             % (prop("title", "assistant"),
                obj("GtkLabel", "a1", prop("label", "first"),
                    packing="<packing>%s%s</packing>" % (prop("complete", 1),
                                                         prop("title", "assistant"))),
                obj("GtkLabel", "a2", prop("label", "last"),
                    packing="<packing>%s%s%s</packing>" % (prop("page-type", "confirm"),
                                                           prop("complete", 1),
                                                           prop("title", "assistant")))))
OTHER_WINDOWS = "".join('<object class="%s" id="%s">%s</object>' % (cls, wid, prop("title", wid))
                        for cls, wid in [("GtkAboutDialog", "about"),
                                         ("GtkApplicationWindow", "appwin"),
                                         ("GtkOffscreenWindow", "offscreen")])

MAIN_ONLY = '<object class="GtkWindow" id="main">%s{}</object>' % prop("title", "wirepanel-test")

EVERY_CLASS = ui_text(
    ICON_STORE + '<object class="GtkWindow" id="main">%s<child>%s</child></object>'
    % (prop("title", "wirepanel-test"),
       obj("GtkBox", "box", prop("orientation", "vertical"),
           STACK + child("GtkRevealer", "rev", "", label("revl", "revealed")) + PANED + LIST_BOX
           + FLOW_BOX + ICON_VIEW + INFO_BAR + HEADER_BAR + POPOVER + CHOOSERS))
    + POPOVER_OBJECT + '<object class="GtkPopover" id="lone"/>' + MESSAGE + ASSISTANT
    + OTHER_WINDOWS)


@pytest.fixture
def every_class(panel):
    # The choosers store their settings; without a session bus that is a
    # warning about the machine, not about a command.
    return panel(EVERY_CLASS, env=dict(os.environ, GSETTINGS_BACKEND="memory"))


def test_no_class_writes_a_line_on_its_own(every_class):
    """Start-up lays out the paned view, shows the stack's first child and
    the assistant's first page: none of that is anybody's doing."""
    every_class.send("asst:set_visible 1", "md:set_visible 1")
    assert every_class.ping() == []
    assert every_class.no_line(0.5)
    assert every_class.errors() == []



def test_showing_a_window_selects_nothing_that_is_reported(panel):
    """A list box selects its first row as its window takes the focus."""
    p = panel(window_ui(extra='<object class="GtkWindow" id="w2">%s</object>' % LIST_BOX))
    p.send("w2:set_visible 1")
    assert p.ping() == [] and p.no_line(0.5)
    p.send("lb:force")
    assert p.ping() == ["lb:selected 0 row_a"]

@pytest.mark.parametrize("commands, lines", [
    (["stack:set_visible_child two", "stack:force"],
     ["stack:visible_child two", "stack:visible_child two"]),
    (["rev:set_reveal_child 1", "rev:set_reveal_child 0"], []),
    (["pop:popup", "pop:popdown", "pop:popdown"], ["pop:closed "]),
    (["paned:set_position 120", "paned:force"], ["paned:position 120", "paned:position 120"]),
    (["lb:select_row 1", "lb:select_row 2", "lb:unselect_all", "lb:force"],
     ["lb:selected 1 row_b", "lb:selected 2 ", "lb:selected -1 ", "lb:selected -1 "]),
    (["fb:select_child 0", "fb:unselect_child 0"], ["fb:selected 0 fa", "fb:selected -1 "]),
    (["iv:select_path 2", "iv:force", "iv:unselect_path 2"],
     ["iv:selected 2", "iv:selected 2", "iv:selected "]),
    (["ib:set_message_type error", "ib:set_revealed 0", "ib:set_revealed 1"], []),
    (["hb:set_title New", "hb:set_subtitle sub"], []),
    (["md:set_text Really?", "md:set_secondary_text It cannot be undone.", "md:set_title t",
      "md:resize 300 200"], []),
    (["asst:set_visible 1", "asst:set_current_page 1", "asst:set_page_complete 0 0",
      "asst:force"], ["asst:current_page 1", "asst:current_page 1"]),
    (["about:set_title About", "appwin:set_title App", "appwin:move 10 10",
      "offscreen:resize 100 100"], []),
    (["cc:set_color red", "cc:force"], ["cc:color rgb(255,0,0)"]),
    (["fc:set_font_name Serif Bold 14", "fc:force"], ["fc:font Serif Bold 14"]),
    (["stack:block 1", "stack:set_visible_child two", "stack:block 0"], []),
], ids=["stack", "revealer", "popover", "paned", "list-box", "flow-box", "icon-view", "info-bar",
        "header-bar", "message-dialog", "assistant", "other-windows", "color-chooser",
        "font-chooser", "block-silences"])
def test_commands_and_their_lines(every_class, commands, lines):
    every_class.send(*commands)
    assert every_class.ping() == lines
    assert every_class.errors() == []


@pytest.mark.parametrize("line, reason", [
    ("stack:set_visible_child three", 'the stack has no child named "three"'),
    ("rev:set_reveal_child 2", None),
    ("pop:popup now", None),
    ("lone:popup", "the popover points at no widget"),
    ("paned:set_position -5", None),
    ("lb:select_row 3", "there is no item at position 3"),
    ("lb:select_all", "only a multiple selection takes every item"),
    ("fb:select_child x", None),
    ("iv:select_path 7", "there is no item at path 7"),
    ("ib:set_message_type loud", None),
    ("asst:set_current_page 2", "there is no page 2"),
    ("asst:set_page_complete 0 2", None),
    ("cc:set_color no-such-colour", "'no-such-colour' is not a colour: a name such as red, "
     "#rgb, #rrggbb, rgb(r,g,b) or rgba(r,g,b,a)"),
    ("fc:set_font_name Sans 5000", "font sizes above 1000 are refused"),
    ("fcw:set_current_name x.txt", "only a chooser that saves or creates a folder takes a name"),
    ("main:set_close_request yes", None),
    ("rev:force", "GtkRevealer has no activation to force"),
])
def test_refusals_change_nothing_and_say_why(every_class, line, reason):
    every_class.send(line)
    assert every_class.ping() == []
    every_class.wait_for_reasons(1)
    cls = every_class.wait_stderr("ignoring ").split()[1]
    errors = every_class.all_errors()
    assert errors[0] == 'ignoring %s command "%s"' % (cls, line)
    if reason:
        assert errors[1] == "  " + reason



def test_a_hidden_child_of_a_stack_is_refused(every_class):
    """The toolkit would only warn, and show nothing new."""
    every_class.send("two:set_visible 0", "stack:set_visible_child two")
    assert every_class.ping() == []
    every_class.wait_for_reasons(1)
    assert every_class.all_errors() == ['ignoring GtkStack command "stack:set_visible_child two"',
                                        '  the child "two" is hidden']

# A person's actions. Each case has a window of its own, of a known size,
# and clicks at places in proportion to it.
def alone(inner, extra="", size=""):
    return ui_text(extra + '<object class="GtkWindow" id="main">%s<child>%s</child></object>'
                   % (prop("title", "wirepanel-test") + size,
                      obj("GtkBox", "box", prop("orientation", "vertical"), inner)))


def size_of(wid):
    geometry = xdotool("getwindowgeometry", wid).split("Geometry: ")[1].split()[0]
    return tuple(int(v) for v in geometry.split("x"))


def click_at(fx, fy, *more):
    """Clicks at a fraction of the window's width and height."""
    def act(p, wid):
        width, height = size_of(wid)
        click(wid, int(width * fx), int(height * fy), *more)
    return act


def drag_divider(p, wid):
    """From the divider at 100 pixels to 150."""
    middle = size_of(wid)[1] // 2
    xdotool("mousemove", "--window", wid, 101, middle, "mousedown", 1)
    xdotool("mousemove", "--window", wid, 131, middle)
    xdotool("mousemove", "--window", wid, 151, middle)
    xdotool("mouseup", 1)


def then(*steps):
    def act(p, wid):
        for step in steps:
            step(p, wid) if callable(step) else (p.send(step), p.ping())
    return act


BOTTOM_RIGHT_BUTTON = click_at(0.9, 0.93)


@pytest.mark.x11
@pytest.mark.parametrize("ui, act, lines", [
    (alone(STACK), click_at(0.75, 0.1), ["stack:visible_child two"]),
    (alone(SIDEBAR), lambda p, wid: click(wid, 10, 50), ["stack:visible_child two"]),
    (alone(PANED), drag_divider, ["paned:position 150"]),
    (alone(LIST_BOX), click_at(0.5, 0.5), ["lb:selected 1 row_b", "lb:activated 1 row_b"]),
    (alone(FLOW_BOX), click_at(0.5, 0.75), ["fb:selected 1 fbb", "fb:activated 1 fbb"]),
    (alone(ICON_VIEW, ICON_STORE), click_at(0.1, 0.15, "--repeat", 2, "--delay", 80),
     ["iv:selected 0", "iv:activated 0"]),
    (alone(INFO_BAR), click_at(0.92, 0.5), ["ib:response -7"]),
    (alone(POPOVER, POPOVER_OBJECT, prop("default-width", 300) + prop("default-height", 200)),
     then("pop:popup", click_at(0.9, 0.9)), ["pop:closed "]),
], ids=["stack-switcher", "stack-sidebar", "paned-drag", "list-box-click", "flow-box-click",
        "icon-view-double-click", "info-bar-close", "popover-click-outside"])
def test_a_persons_action_writes(panel, ui, act, lines):
    p = panel(ui)
    assert p.ping() == []
    act(p, own_window(p))
    got = read_until(p, lines[-1])
    # A drag writes positions on its way, and each click of a double click
    # selects: what counts is the order of the distinct lines.
    if act is drag_divider:
        got = [line for line in got if line in lines]
    assert [line for n, line in enumerate(got) if got[n - 1:n] != [line]] == lines
    assert p.ping() == []


@pytest.mark.x11
@pytest.mark.parametrize("ui, window, act, lines", [
    (alone("", MESSAGE), ("md", "message"), click_at(0.93, 0.85), ["md:response -8"]),
    (alone("", ASSISTANT), ("asst", "assistant"), click_at(0.93, 0.93), ["asst:current_page 1"]),
    (alone("", ASSISTANT), ("asst", "assistant"),
     then(click_at(0.93, 0.93), click_at(0.93, 0.93)), ["asst:current_page 1", "asst:apply ",
                                                       "asst:close "]),
    (alone("", ASSISTANT), ("asst", "assistant"), click_at(0.55, 0.8), ["asst:cancel "]),
    (alone("", MESSAGE), ("md", "message"), lambda p, wid: send_delete_window(wid),
     ["md:response -4", "md:closed "]),
    (alone("", OTHER_WINDOWS), ("about", "about"), click_at(0.88, 0.88), ["about:closed "]),
], ids=["message-dialog-answered", "assistant-next", "assistant-apply", "assistant-cancel",
        "message-dialog-closed", "about-dialog-close-button"])
def test_a_persons_answer_to_a_dialog(panel, ui, window, act, lines):
    p = panel(ui)
    p.send(window[0] + ":set_visible 1")
    assert p.ping() == []
    wid = own_window(p, window[1])
    act(p, wid)
    assert read_until(p, lines[-1]) == lines
    assert p.ping() == []


@pytest.mark.x11
def test_an_answered_message_dialog_hides(panel):
    p = panel(alone("", MESSAGE))
    p.send("md:set_visible 1")
    p.ping()
    wid = own_window(p, "message")
    click_at(0.93, 0.85)(p, wid)
    assert p.read_line() == "md:response -8"
    wait_until(lambda: not is_viewable(wid), "the dialog to hide")
    assert p.ping() == []


SECOND = ('<object class="GtkWindow" id="w2">%s<child>%s</child></object>'
          % (prop("title", "second"), obj("GtkLabel", "l2", prop("label", "2"))))


@pytest.mark.x11
def test_main_that_asks_first_stays_until_the_client_quits(panel):
    p = panel(window_ui())
    p.send("main:set_close_request 1")
    p.ping()
    wid = own_window(p)
    assert close_and_read(p, wid) == "main:closed "
    assert p.ping() == []
    assert p.proc.poll() is None and is_viewable(wid)
    p.send("main:main_quit")
    assert p.wait_exit() == 0


@pytest.mark.x11
def test_a_window_asks_first_until_told_otherwise(panel):
    p = panel(window_ui(extra=SECOND))
    p.send("w2:set_visible 1", "w2:set_close_request 1")
    p.ping()
    wid = own_window(p, "second")
    assert close_and_read(p, wid) == "w2:closed "
    assert p.ping() == [] and is_viewable(wid)
    p.send("w2:set_close_request 0")
    p.ping()
    send_delete_window(wid)
    assert p.read_line() == "w2:closed "
    wait_until(lambda: not is_viewable(wid), "the window to hide")


def canvas_alone():
    return ui_text('<object class="GtkWindow" id="main">%s<child>%s</child></object>'
                   % (prop("title", "wirepanel-test") + prop("default-width", 200)
                      + prop("default-height", 100), obj("GtkDrawingArea", "da")))


@pytest.mark.x11
def test_a_drawing_area_tells_its_size_once_asked(panel):
    p = panel(canvas_alone())
    assert p.ping() == []
    wid = own_window(p)
    p.send("da:report_size 1")
    assert p.ping() == ["da:size 200 100"]
    p.send("main:resize 300 150")
    assert p.read_line() == "da:size 300 150"
    p.send("da:report_size 0", "main:resize 250 120")
    wait_until(lambda: size_of(wid) == (250, 120), "the window to shrink")
    assert p.ping() == [] and p.no_line()
    # The toolkit may not have taken in the new size yet: then the size it
    # knows comes first, and the new one as it does.
    p.send("da:report_size 1")
    assert read_until(p, "da:size 250 120")[:-1] in ([], ["da:size 300 150"])


def test_report_size_takes_a_truth_value(panel):
    p = panel(canvas_alone())
    p.send("da:report_size", "da:report_size 2")
    assert p.ping() == []
    p.wait_for_reasons(2)
    assert p.errors() == ['ignoring GtkDrawingArea command "da:report_size"',
                          'ignoring GtkDrawingArea command "da:report_size 2"']
