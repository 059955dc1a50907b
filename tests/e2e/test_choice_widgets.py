"""Choice lists on any model, search entries and bars, tool, menu, model and
link buttons, check and radio menu items, level bars, scale buttons and the
old horizontal and vertical scales: their commands, and the lines that a
person's action or "force" writes."""
import pytest

from conftest import window_ui, xdotool
from test_feedback_person import click, own_window, visible_windows, wait_until


def prop(name, value):
    return '<property name="%s">%s</property>' % (name, value)


def obj(cls, wid, props="", inner=""):
    return ('<object class="%s" id="%s"><property name="visible">1</property>%s%s</object>'
            % (cls, wid, props, inner))


def child(*objects):
    return "".join("<child>%s</child>" % o for o in objects)


FRUITS = ('<object class="GtkListStore" id="fruits"><columns><column type="gint"/>'
          '<column type="gchararray"/></columns><data>'
          '<row><col id="0">10</col><col id="1">apple</col></row>'
          '<row><col id="0">20</col><col id="1">pear</col></row>'
          '<row><col id="0">30</col><col id="1">plum</col></row></data></object>')
NUMBERS = ('<object class="GtkListStore" id="numbers"><columns><column type="gint"/></columns>'
           '<data><row><col id="0">1</col></row><row><col id="0">2</col></row></data></object>')
GAPS = ('<object class="GtkListStore" id="gaps"><columns><column type="gint"/>'
        '<column type="gchararray"/></columns><data><row><col id="0">1</col><col id="1">one</col>'
        '</row><row><col id="0">2</col></row></data></object>')
ADJUSTMENT = ('<object class="GtkAdjustment" id="adj">' + prop("upper", 10) +
              prop("step-increment", 1) + prop("page-increment", 1) + '</object>')
TEXT_CELL = ('<child><object class="GtkCellRendererText"/><attributes>'
             '<attribute name="text">1</attribute></attributes></child>')

COMBO = obj("GtkComboBox", "cb", prop("model", "fruits"), TEXT_CELL)
ENTRY_COMBO = obj("GtkComboBox", "cbe", prop("model", "fruits") + prop("has-entry", 1) +
                  prop("entry-text-column", 1))
NUMBER_COMBO = obj("GtkComboBox", "cbn", prop("model", "numbers"))
SEARCH_ENTRY = obj("GtkSearchEntry", "se")
SEARCH_BAR = obj("GtkSearchBar", "sbar", "", child(obj("GtkEntry", "sbar_entry")))
TOOLBAR = obj("GtkToolbar", "tools", prop("toolbar-style", "text"), child(
    obj("GtkToolButton", "tb", prop("label", "Tool")),
    obj("GtkToggleToolButton", "ttb", prop("label", "Toggle")),
    obj("GtkRadioToolButton", "rtb1", prop("label", "One")),
    obj("GtkRadioToolButton", "rtb2", prop("label", "Two") + prop("group", "rtb1")),
    obj("GtkMenuToolButton", "mtb", prop("label", "Menu"))))
POPOVER = ('<object class="GtkPopover" id="pop">%s</object>'
           % child(obj("GtkLabel", "pl", prop("label", "Inside"))))
MENU_BUTTON = obj("GtkMenuButton", "mb", prop("popover", "pop"))
MODEL_BUTTON = obj("GtkModelButton", "modb", prop("text", "Model"))
LINK_BUTTON = obj("GtkLinkButton", "lb", prop("label", "Link") +
                  prop("uri", "wirepanel-test-nothing:"))
MENU_ITEMS = obj("GtkMenuBar", "bar", "", child(obj(
    "GtkMenuItem", "top", prop("label", "Top"), '<child type="submenu">%s</child>' % obj(
        "GtkMenu", "menu", "", child(
            obj("GtkCheckMenuItem", "cmi", prop("label", "Check")),
            obj("GtkRadioMenuItem", "rmi1", prop("label", "One") + prop("active", 1)),
            obj("GtkRadioMenuItem", "rmi2", prop("label", "Two") + prop("group", "rmi1")),
            obj("GtkImageMenuItem", "imi", prop("label", "Image")))))))
LEVEL_BAR = obj("GtkLevelBar", "lvl", prop("width-request", 100))
SCALE_BUTTON = obj("GtkScaleButton", "scb", prop("adjustment", "adj"))
VOLUME_BUTTON = obj("GtkVolumeButton", "vb")
HSCALE = obj("GtkHScale", "hs", prop("adjustment", "adj") + prop("width-request", 100))
VSCALE = obj("GtkVScale", "vs", prop("adjustment", "adj") + prop("height-request", 60))

GAPS_COMBO = obj("GtkComboBox", "cbg", prop("model", "gaps") + prop("has-entry", 1) +
                 prop("entry-text-column", 1))
EXTRA = FRUITS + NUMBERS + GAPS + ADJUSTMENT + POPOVER


def ui(widget):
    return window_ui(child(widget), EXTRA)


@pytest.fixture
def start(panel):
    def started(widget):
        p = panel(ui(widget))
        p.ping()
        return p
    return started


# Each class's commands and the lines they write: commands echo like a
# person's change, and "force" writes what the person's action would.
COMMANDS = [
    ("combo-chooses-by-position", COMBO, ["cb:set_active 1", "cb:set_active -1"],
     ["cb:active 1 pear", "cb:active -1 "]),
    ("combo-force-repeats-the-choice", COMBO, ["cb:set_active 2", "cb:force"],
     ["cb:active 2 plum", "cb:active 2 plum"]),
    ("combo-entry-reports-its-text", ENTRY_COMBO, ["cbe:set_active 0", "cbe:set_active -1"],
     ["cbe:active 0 apple", "cbe:active -1 apple"]),
    ("combo-without-text-column", NUMBER_COMBO, ["cbn:set_active 1"], ["cbn:active 1 "]),
    ("combo-without-model", obj("GtkComboBox", "cb0"), ["cb0:set_active -1", "cb0:force"],
     ["cb0:active -1 "]),
    ("search-entry-as-entry", SEARCH_ENTRY, ["se:set_text ab", "se:set_placeholder_text x",
                                             "se:force"], ["se:text ab", "se:text ab"]),
    ("search-bar-mode", SEARCH_BAR, ["sbar:set_search_mode 1", "sbar:force",
                                     "sbar:set_search_mode 0"], ["sbar:1 ", "sbar:1 ", "sbar:0 "]),
    ("tool-button", TOOLBAR, ["tb:set_label Copy", "tb:set_icon_name edit-copy", "tb:force",
                              "mtb:force"], ["tb:clicked ", "mtb:clicked "]),
    ("toggle-tool-button", TOOLBAR, ["ttb:force", "ttb:set_active 0", "ttb:set_active 0"],
     ["ttb:1 ", "ttb:0 "]),
    ("radio-tool-button", TOOLBAR, ["rtb2:force", "rtb2:force", "rtb1:set_active 1"],
     ["rtb1:0 ", "rtb2:1 ", "rtb2:0 ", "rtb1:1 "]),
    ("menu-button", MENU_BUTTON, ["mb:set_label Pick", "mb:set_active 1", "mb:set_active 0"],
     ["mb:1 ", "pop:closed ", "mb:0 "]),
    ("model-button", MODEL_BUTTON, ["modb:set_label Other", "modb:force"], ["modb:clicked "]),
    ("link-button", LINK_BUTTON, ["lb:set_label Site", "lb:set_uri about:blank"], []),
    ("check-menu-item", MENU_ITEMS, ["cmi:set_active 1", "cmi:force"],
     ["cmi:1 ", "cmi:active Check", "cmi:0 ", "cmi:active Check"]),
    ("radio-menu-item", MENU_ITEMS, ["rmi2:set_active 1"],
     ["rmi1:0 ", "rmi1:active One", "rmi2:1 ", "rmi2:active Two"]),
    ("image-menu-item", MENU_ITEMS, ["imi:force"], ["imi:active Image"]),
    ("level-bar-is-silent", LEVEL_BAR, ["lvl:set_range 0 10", "lvl:set_value 4",
                                        "lvl:set_range 20 30"], []),
    ("scale-button", SCALE_BUTTON, ["scb:set_value 3", "scb:force"],
     ["scb:value 3.000000", "scb:value 3.000000"]),
    ("volume-button", VOLUME_BUTTON, ["vb:set_value 0.5"], ["vb:value 0.500000"]),
    ("hscale-as-scale", HSCALE, ["hs:set_value 4", "hs:set_fill_level 3", "hs:force"],
     ["hs:value 4.000000", "hs:value 3.000000", "hs:value 3.000000"]),
    ("vscale-as-scale", VSCALE, ["vs:set_range 0 5", "vs:set_value 9"], ["vs:value 5.000000"]),
]


@pytest.mark.parametrize("widget, commands, lines", [c[1:] for c in COMMANDS],
                         ids=[c[0] for c in COMMANDS])
def test_commands_and_the_lines_they_write(start, widget, commands, lines):
    p = start(widget)
    p.send(*commands)
    assert p.ping() == lines
    assert p.errors() == []


REFUSED = [
    (COMBO, "cb:set_active 3", "GtkComboBox", "  there is no item 3 of 3"),
    (COMBO, "cb:set_active -2", "GtkComboBox", "  there is no item -2 of 3"),
    (obj("GtkComboBox", "cb0"), "cb0:set_active 0", "GtkComboBox", "  there is no item 0 of 0"),
    (GAPS_COMBO, "cbg:set_active 1", "GtkComboBox", "  item 1 has no text for the entry"),
    (SEARCH_BAR, "sbar:set_search_mode 2", "GtkSearchBar", "  usage: set_search_mode 0|1"),
    (TOOLBAR, "ttb:set_active x", "GtkToggleToolButton", "  usage: set_active 0|1"),
    (MENU_ITEMS, "cmi:set_label x", "GtkCheckMenuItem", None),
    (LEVEL_BAR, "lvl:set_range 5 1", "GtkLevelBar", "  usage: set_range MIN MAX"),
    (LEVEL_BAR, "lvl:set_range -1 10", "GtkLevelBar", "  a level bar's bounds are 0 or above"),
    (LEVEL_BAR, "lvl:force", "GtkLevelBar", "  GtkLevelBar has no activation to force"),
    (SCALE_BUTTON, "scb:set_value nan", "GtkScaleButton", "  usage: set_value NUMBER"),
]


@pytest.mark.parametrize("widget, line, cls, reason", REFUSED,
                         ids=[r[1].replace(" ", "-") for r in REFUSED])
def test_refused_commands_change_nothing(start, widget, line, cls, reason):
    p = start(widget)
    p.send(line)
    assert p.ping() == []
    complaint = 'ignoring %s command "%s"' % (cls, line)
    p.wait_stderr(complaint)
    if reason is not None:
        p.wait_for_reasons(1)
        lines = p.all_errors()
        assert lines[lines.index(complaint) + 1] == reason


# What a person does to each class, and the lines it writes. X events and
# commands reach the program on different roads, so the lines are waited
# for, not fenced by a ping.

def pick_next_item(p, wid):
    before = visible_windows(p)
    click(wid, 10, 10)
    wait_until(lambda: visible_windows(p) - before, "the list to open")
    xdotool("key", "Down", "Return")


def type_text(text):
    def typing(p, wid):
        click(wid, 10, 10)
        xdotool("type", "--delay", "30", text)
    return typing


def type_then_escape(p, wid):
    click(wid, 10, 10)
    xdotool("type", "--delay", "30", "ab")
    xdotool("key", "Escape")


def click_at(x, y):
    return lambda p, wid: click(wid, x, y)


def scroll(button):
    return lambda p, wid: xdotool("mousemove", "--window", wid, 10, 10, "click", button)


def keys_after_focus(name, *keys):
    def pressing(p, wid):
        # The focus is given by command: a click would move the slider.
        p.send(name + ":grab_focus")
        p.ping()
        xdotool("windowfocus", "--sync", wid)
        xdotool("key", *keys)
    return pressing


def open_menu_and_click(item_y):
    def clicking(p, wid):
        before = visible_windows(p)
        click(wid, 10, 5)
        assert p.read_line() == "top:active Top"
        wait_until(lambda: visible_windows(p) - before, "the menu")
        click((visible_windows(p) - before).pop(), 20, item_y)
    return clicking


PERSON = [
    ("combo-pick-from-the-list", COMBO, ["cb:set_active 0"], pick_next_item, ["cb:active 1 pear"]),
    ("combo-scroll", COMBO, ["cb:set_active 0"], scroll(5), ["cb:active 1 pear"]),
    ("combo-entry-typing", ENTRY_COMBO, [], type_text("pl"),
     ["cbe:active -1 p", "cbe:active -1 pl"]),
    ("search-entry-typing", SEARCH_ENTRY, [], type_text("ab"),
     ["se:text a", "se:text ab", "se:search ab"]),
    ("search-entry-escape", SEARCH_ENTRY, [], type_then_escape,
     ["se:text a", "se:text ab", "se:stop_search "]),
    ("search-bar-escape", SEARCH_BAR, ["sbar:set_search_mode 1"], type_then_escape,
     ["sbar_entry:text a", "sbar_entry:text ab", "sbar_entry:text ", "sbar:0 "]),
    ("tool-button", TOOLBAR, [], click_at(10, 10), ["tb:clicked "]),
    ("menu-button", MENU_BUTTON, [], click_at(10, 10), ["mb:1 "]),
    ("model-button", MODEL_BUTTON, [], click_at(10, 10), ["modb:clicked "]),
    ("link-button", LINK_BUTTON, [], click_at(10, 10), ["lb:clicked "]),
    ("check-menu-item", MENU_ITEMS, [], open_menu_and_click(10),
     ["cmi:1 ", "cmi:active Check"]),
    ("scale-button-scroll", SCALE_BUTTON, ["scb:set_value 5"], scroll(4), ["scb:value 6.000000"]),
    ("hscale-keys", HSCALE, [], keys_after_focus("hs", "Right"), ["hs:value 1.000000"]),
]


@pytest.mark.x11
@pytest.mark.parametrize("widget, commands, act, lines", [c[1:] for c in PERSON],
                         ids=[c[0] for c in PERSON])
def test_a_persons_action_writes_its_line(start, widget, commands, act, lines):
    p = start(widget)
    p.send(*commands)
    p.ping()
    act(p, own_window(p))
    assert [p.read_line() for _ in lines] == lines
    assert p.ping() == []


def test_no_line_at_start_up_from_the_descriptions_own_state(panel):
    """A description that sets texts, choices, states and values writes
    nothing: lines come only from a person or a command. A search entry's
    delayed search of its first text comes after the start, and stays quiet."""
    stated = child(
        obj("GtkComboBox", "cb", prop("model", "fruits") + prop("active", 1), TEXT_CELL),
        obj("GtkSearchEntry", "se", prop("text", "find")),
        obj("GtkSearchBar", "sbar", prop("search-mode-enabled", 1)),
        obj("GtkToolbar", "tools", "", child(
            obj("GtkToggleToolButton", "ttb", prop("active", 1)),
            obj("GtkRadioToolButton", "rtb1"),
            obj("GtkRadioToolButton", "rtb2", prop("group", "rtb1") + prop("active", 1)))),
        obj("GtkLevelBar", "lvl", prop("value", 0.5)),
        obj("GtkScaleButton", "scb", prop("adjustment", "adj") + prop("value", 4)),
        obj("GtkHScale", "hs", prop("adjustment", "adj")))
    p = panel(window_ui('<child><object class="GtkBox" id="box"><property name="visible">1'
                        '</property><property name="orientation">vertical</property>%s'
                        '</object></child>' % stated, EXTRA))
    assert p.ping() == []
    assert p.no_line(0.5)
    p.send("se:set_text found")
    assert p.ping() == ["se:text found"]
    assert p.read_line() == "se:search found"
