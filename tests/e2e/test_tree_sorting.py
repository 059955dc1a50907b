"""A list that the toolkit sorts: a header click re-sorts the store and the
tree view says so, row paths follow the new order, and the script can sort,
title and mark columns itself."""
import pytest

from conftest import ui_text, xdotool
from test_feedback_person import click, own_window

FILES = ('<object class="GtkListStore" id="files"><columns><column type="gchararray"/>'
         '<column type="gint"/><column type="GdkPixbuf"/></columns><data>'
         '<row><col id="0">b</col><col id="1">1</col></row>'
         '<row><col id="0">c</col><col id="1">3</col></row>'
         '<row><col id="0">a</col><col id="1">2</col></row></data></object>')


def column(cid, title, store_column, editable=False):
    edit = '<property name="editable">1</property>' if editable else ""
    return ('<child><object class="GtkTreeViewColumn" id="%s"><property name="title">%s</property>'
            '<property name="sort-column-id">%d</property><child><object class="GtkCellRendererText"'
            ' id="%s_cell">%s</object><attributes><attribute name="text">%d</attribute></attributes>'
            '</child></object></child>' % (cid, title, store_column, cid, edit, store_column))


UI = ui_text(FILES + '<object class="GtkWindow" id="main"><property name="title">wirepanel-test'
             '</property><child><object class="GtkTreeView" id="tv"><property name="visible">1'
             '</property><property name="model">files</property>' + column("name", "Name", 0)
             + column("size", "Size", 1, editable=True) + '</object></child></object>')


@pytest.fixture
def files(panel):
    p = panel(UI)
    assert p.ping() == []  # sortable columns write nothing until a sort
    return p


def names(p, tmp_path):
    """The store's rows in its current order, by their first cell."""
    saved = tmp_path / "rows.cmd"
    p.send("tv:save %s" % saved)
    p.ping()
    return [line.split(" ", 3)[3] for line in saved.read_text().splitlines()
            if line.startswith("tv:set ") and line.split(" ")[2] == "0"]


def complaints(p):
    """Standard error without the save's word on the picture column."""
    return [e for e in p.all_errors() if e != "column 2 not implemented: GdkPixbuf"]


@pytest.mark.x11
def test_a_header_click_resorts_and_paths_follow_the_new_order(files, tmp_path):
    click(own_window(files), 10, 10)
    assert [files.read_line(), files.read_line()] == ["tv:sorted 0 ascending", "name:clicked "]
    files.send("tv:set 0 1 7")
    assert files.ping() == []
    saved = tmp_path / "rows.cmd"
    files.send("tv:save %s" % saved)
    files.ping()
    assert saved.read_text().splitlines()[:2] == ["tv:set 0 0 a", "tv:set 0 1 7"]
    click(own_window(files), 10, 10)
    assert [files.read_line(), files.read_line()] == ["tv:sorted 0 descending", "name:clicked "]
    assert names(files, tmp_path) == ["c", "b", "a"]


@pytest.mark.parametrize("commands, lines, order", [
    (["tv:sort 1 descending"], ["tv:sorted 1 descending"], ["c", "a", "b"]),
    (["tv:sort 0 ascending", "tv:sort 0 ascending"], ["tv:sorted 0 ascending"], ["a", "b", "c"]),
    (["tv:block 1", "tv:sort 1 ascending", "tv:block 0"], [], ["b", "a", "c"]),
    # A row whose sort cell changes moves to its place.
    (["tv:sort 0 ascending", "tv:set 0 0 d"], ["tv:sorted 0 ascending"], ["b", "c", "d"]),
    (["name:set_title Nom", "name:set_sort_indicator 1", "name:set_sort_order descending"], [],
     ["b", "c", "a"]),
], ids=["sort-descending", "same-sort-twice-once", "block-mutes-the-line", "set-moves-the-row",
        "column-title-and-indicator"])
def test_the_script_sorts_the_same_way(files, tmp_path, commands, lines, order):
    files.send(*commands)
    assert files.ping() == lines
    assert names(files, tmp_path) == order
    assert complaints(files) == []


@pytest.mark.parametrize("line, reason", [
    ("tv:sort 2 ascending", "  column 2 holds GdkPixbuf, which has no order"),
    ("tv:sort 3 ascending", "  the store has no column 3"),
    ("tv:sort 1 up", "  usage: sort COLUMN ascending|descending"),
    ("tv:sort -1 ascending", "  usage: sort COLUMN ascending|descending"),
    ("tv:sort 1 ascending x", "  usage: sort COLUMN ascending|descending"),
    ("tv:move_row 0 end", "  the store is sorted: its rows keep the sort's order"),
    ("tv:move_row 1 0", "  the store is sorted: its rows keep the sort's order"),
    ("name:set_sort_order up", "  usage: set_sort_order ascending|descending"),
])
def test_refused_sorts_and_moves(files, tmp_path, line, reason):
    files.send("tv:sort 0 descending")
    assert files.ping() == ["tv:sorted 0 descending"]
    files.send(line)
    assert files.ping() == []
    complaint = 'ignoring %s command "%s"' % (
        "GtkTreeViewColumn" if line.startswith("name:") else "GtkTreeView", line)
    files.wait_for_reasons(1)
    assert complaints(files) == [complaint, reason]
    assert names(files, tmp_path) == ["c", "b", "a"]
