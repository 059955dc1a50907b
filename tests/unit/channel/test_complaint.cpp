// The reason line after each complaint: one wrong line of each kind and
// the exact two lines it gets on standard error.
#include "ui_fixture.h"

#include <string>

namespace {

// The objects that the lines may name: one of each class whose refusal is checked, plus a tree
// view with a store ("list") and one without ("bare"). The store has a single gint column, which
// is why "four" in "list:set 0 0 four" gets the reason about the column's type.
constexpr const char *objects = R"(
<object class="GtkListStore" id="store"><columns><column type="gint"/></columns></object>
<object class="GtkLabel" id="label"/>
<object class="GtkSwitch" id="switch"/>
<object class="GtkCalendar" id="calendar"/>
<object class="GtkTextView" id="text"/>
<object class="GtkWindow" id="window"/>
<object class="GtkDrawingArea" id="area"/>
<object class="GtkTreeView" id="list"><property name="model">store</property></object>
<object class="GtkTreeView" id="bare"/>
<object class="GtkStatusbar" id="status"/>)";

// One wrong command line and the exact two lines of standard error it must give.
struct reason_case {
    // The case's name, and all that PrintTo shows of it.
    const char *what;
    // The command as fed to the fixture; it may hold bytes that are not UTF-8, as in the "\xff"
    // case.
    const char *line;
    const char *complaint;  // the first line, without its line feed
    const char *reason;     // the second line, without its indentation
};

// The name alone: a line may hold bytes that are not UTF-8, which the
// test report cannot carry.
void PrintTo(const reason_case &c, std::ostream *os) { *os << c.what; }

// One test runs for each reason_case in the instantiation below.
class complaint_reason : public testing::TestWithParam<reason_case> {};

// The whole of standard error is compared, so any extra warning or a third line fails the case,
// not just a wrong reason.
TEST_P(complaint_reason, follows_the_unchanged_complaint)
{
    const reason_case &c = GetParam();
    // Each case builds its objects anew, so no earlier line's effect carries over.
    ui_fixture ui(objects);
    // Capture starts after the objects are built, so anything written while loading them is left
    // out of the comparison.
    testing::internal::CaptureStderr();
    ui.run(c.line);
    // For "switch:set_active yes" this expects the complaint, a line feed, two spaces, "usage:
    // set_active 0|1" and a final line feed.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              std::string(c.complaint) + "\n  " + c.reason + "\n");
    // A top-level window is held by the toolkit and not only by the fixture, so it is destroyed
    // here.
    gtk_widget_destroy(GTK_WIDGET(ui.obj("window")));
}

// In "unknown action" the class's own actions come first, then the generic ones. In "every form of
// an action" the forms of every row named resize are joined by "or" in table order. The bare
// view's first line starts with "missing model/", which is compared as part of that line. A store,
// being no widget, knows only block.
INSTANTIATE_TEST_SUITE_P(reasons, complaint_reason, testing::Values(
    reason_case{"misspelt id", "lable:set_text x", "ignoring command \"lable:set_text x\"",
                "no object with that id; the nearest is 'label'"},
    reason_case{"id far from any", "nobody:set_text x", "ignoring command \"nobody:set_text x\"",
                "no object with that id"},
    reason_case{"no id at all", "set_text x", "ignoring command \"set_text x\"",
                "the line does not begin with an id, a colon and an action"},
    reason_case{"unknown action", "label:set_txt x", "ignoring GtkLabel command \"label:set_txt x\"",
                "GtkLabel has no action 'set_txt'; it knows: set_text, block, set_sensitive, "
                "set_visible, set_tooltip_text, grab_focus, set_size_request, style, force, ping, ask, save, "
                "snapshot"},
    reason_case{"data of the wrong form", "switch:set_active yes",
                "ignoring GtkSwitch command \"switch:set_active yes\"", "usage: set_active 0|1"},
    reason_case{"every form of an action", "window:resize 10",
                "ignoring GtkWindow command \"window:resize 10\"",
                "usage: resize WIDTH HEIGHT (each 1 to 16384) or resize"},
    reason_case{"a generic action's form", "label:set_visible 2",
                "ignoring GtkLabel command \"label:set_visible 2\"", "usage: set_visible 0|1"},
    reason_case{"a handler's own reason", "calendar:select_date 2023-02-29",
                "ignoring GtkCalendar command \"calendar:select_date 2023-02-29\"",
                "2023-02 has no day 29"},
    reason_case{"a year before the calendar's first", "calendar:select_date -5-01-01",
                "ignoring GtkCalendar command \"calendar:select_date -5-01-01\"",
                "there is no year -5"},
    reason_case{"a file that cannot be opened", "text:save /nonexistent/dir/file",
                "ignoring GtkTextView command \"text:save /nonexistent/dir/file\"",
                "cannot open the file: No such file or directory"},
    reason_case{"text that is not UTF-8", "label:set_text \xff",
                "ignoring GtkLabel command \"label:set_text \xff\"", "the text is not valid UTF-8"},
    reason_case{"a draw command's form", "area:arc 1 2 3",
                "ignoring GtkDrawingArea command \"area:arc 1 2 3\"",
                "usage: arc ID X Y RADIUS ANGLE1 ANGLE2"},
    reason_case{"a cell of the wrong type", "list:set 0 0 four",
                "ignoring GtkTreeView command \"list:set 0 0 four\"",
                "the value is no number of the column's type"},
    reason_case{"a tree action's forms", "list:insert_row",
                "ignoring GtkTreeView command \"list:insert_row\"",
                "usage: insert_row end or insert_row ROW as_child or insert_row ROW"},
    reason_case{"a view without a store", "bare:clear",
                "missing model/ignoring GtkTreeView command \"bare:clear\"",
                "the tree view has no list store or tree store"},
    reason_case{"an object that is no widget", "store:set_visible 1",
                "ignoring GtkListStore command \"store:set_visible 1\"",
                "GtkListStore has no action 'set_visible'; it knows: block"},
    reason_case{"a status bar's form", "status:pop_id",
                "ignoring GtkStatusbar command \"status:pop_id\"", "usage: pop_id CONTEXT"}));

}  // namespace
