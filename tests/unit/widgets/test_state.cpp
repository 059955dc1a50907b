// The order of a saved widget's lines, which ids a save leaves out, the
// exact numbers it writes, and that asking touches nothing.
#include "ui_fixture.h"
#include "widget_cases.h"
#include "widgets/state.h"

#include <gtk/gtkx.h>

#include <cmath>
#include <string>

namespace {

std::string saved_lines(ui_fixture &ui, const char *id)
{
    // The saved lines of the object id, with its builder passed in, are written to a temporary
    // file and read back whole.
    FILE *out = tmpfile();
    write_saved_state(ui.obj(id), ui.builder, out);
    rewind(out);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, out)) > 0)
        text.append(chunk, n);
    fclose(out);
    return text;
}

std::string in_window(const std::string &children)
{
    // A 200 by 100 window "main" holding a vertical box "box", which contains the children.
    return R"(<object class="GtkWindow" id="main"><property name="default-width">200</property>)"
           R"(<property name="default-height">100</property><child>)"
           R"(<object class="GtkBox" id="box"><property name="orientation">vertical</property>)" +
           children + "</object></child></object>";
}

std::string child(const std::string &object) { return "<child>" + object + "</child>"; }

struct order_case {
    const char *what;
    std::string children;
    // The test appends the box's and the window's own lines, so each case lists only what comes
    // before them.
    const char *saved;  // from the window's lines: the box's and the window's follow
};

std::ostream &operator<<(std::ostream &os, const order_case &c) { return os << c.what; }

class saved_order : public testing::TestWithParam<order_case> {};

TEST_P(saved_order, restores_in_this_order)
{
    ui_fixture ui(in_window(GetParam().children));
    // The box was never shown, so it is saved as set_visible 0. The window is resized to its
    // default size.
    std::string expected = std::string(GetParam().saved) +
                           "box:set_visible 0\nbox:set_sensitive 1\nmain:resize 200 100\n";
    EXPECT_EQ(saved_lines(ui, "main"), expected);
    destroy_windows(ui);
}

std::string radio(const char *id, bool active)
{
    // r1 leads the group, and the others join it through the group property.
    return std::string(R"(<object class="GtkRadioButton" id=")") + id + R"(">)" +
           (std::string(id) == "r1" ? "" : R"(<property name="group">r1</property>)") +
           (active ? R"(<property name="active">1</property>)" : "") + "</object>";
}

// A combo box clears and appends its items before set_active, so index 1 names an item that
// exists. "y\z" is saved with its backslash doubled. The text view's lines come before the
// scrolled window's scroll lines. The entry without an id and the one with "a.b" write nothing.
INSTANTIATE_TEST_SUITE_P(
    cases, saved_order,
    testing::Values(
        order_case{"a combo box's items before its choice",
                   child(R"(<object class="GtkComboBoxText" id="c"><items><item>x</item>)"
                         R"(<item>y\z</item></items><property name="active">1</property></object>)"),
                   "c:remove_all \nc:append_text x\nc:append_text y\\\\z\nc:set_active 1\n"},
        order_case{"a scrolled window after what it holds",
                   child(R"(<object class="GtkScrolledWindow" id="sw"><child>)"
                         R"(<object class="GtkTextView" id="tv"/></child></object>)"),
                   "tv:delete \ntv:insert_at_cursor \nsw:hscroll 0\nsw:vscroll 0\n"},
        order_case{"no id, an id no command reaches, a template's inner names",
                   child(R"(<object class="GtkEntry"/>)") +
                       child(R"(<object class="GtkEntry" id="a.b"/>)") +
                       child(R"(<object class="GtkComboBoxText" id="button"/>)"),
                   "button:remove_all \nbutton:set_active -1\n"}));

// The active member of a radio group, wherever it stands, comes last.
TEST(SavedOrder, TheActiveRadioButtonComesLast)
{
    // The active button r2 stands in the middle of the group.
    std::string children = child(radio("r1", false)) + child(radio("r2", true)) +
                           child(radio("r3", false));
    ui_fixture ui(in_window(children));
    std::string all = saved_lines(ui, "main");
    // r2's set_active 1 comes after every other line, the window's included.
    EXPECT_EQ(all, "r1:set_active 0\nr3:set_active 0\nbox:set_visible 0\nbox:set_sensitive 1\n"
                   "main:resize 200 100\nr2:set_active 1\n");
    // Saved alone, r2 gives just its own line.
    EXPECT_EQ(saved_lines(ui, "r2"), "r2:set_active 1\n");
    destroy_windows(ui);
}

TEST(ExactNumber, ReadsBackAsTheSameDouble)
{
    // Each value written by exact_number must come back from strtod as the same double.
    for (double value : {0.0, 0.1, 42.125, 1.0 / 3.0, -2.5e-7, 1e300, 66.5}) {
        std::string text = exact_number(value);
        EXPECT_EQ(strtod(text.c_str(), nullptr), value) << text;
    }
    // Short values are written in their shortest form, not the six-decimal form the ask lines use.
    EXPECT_EQ(exact_number(0.1), "0.1");
    EXPECT_EQ(exact_number(42.125), "42.125");
}

// Asking reads: no property changes, and a socket is not realized for it.
TEST(Ask, ChangesNothing)
{
    ui_fixture ui(in_window(
        child(R"(<object class="GtkSocket" id="sock"/>)") +
        child(R"(<object class="GtkEntry" id="e"><property name="text">t</property></object>)") +
        child(R"(<object class="GtkComboBoxText" id="c"><items><item>x</item></items></object>)") +
        child(R"(<object class="GtkCalendar" id="cal"/>)") +
        child(R"(<object class="GtkFileChooserButton" id="fc"/>)") +
        child(R"(<object class="GtkStatusbar" id="st"/>)") +
        child(R"(<object class="GtkSpinner" id="sp"/>)") +
        child(R"(<object class="GtkImage" id="img"/>)")));
    const char *ids[] = {"sock", "e", "c", "cal", "fc", "st", "sp", "img", "box", "main"};
    int notified = 0;
    // Every notify on any asked object adds one to notified; the swapped connection passes the
    // counter as the callback's argument.
    for (const char *id : ids)
        g_signal_connect_swapped(ui.obj(id), "notify", G_CALLBACK(+[](int *count) { ++*count; }),
                                 &notified);
    for (const char *id : ids)
        ui.run(std::string(id) + ":ask");
    EXPECT_EQ(notified, 0);
    EXPECT_FALSE(gtk_widget_get_realized(GTK_WIDGET(ui.obj("sock"))));
    guint year, month, day;
    // The calendar's date is read from the widget itself. GtkCalendar counts months from zero,
    // hence month + 1.
    gtk_calendar_get_date(GTK_CALENDAR(ui.obj("cal")), &year, &month, &day);
    char date[32];
    snprintf(date, sizeof date, "%04u-%02u-%02u", year, month + 1, day);
    // The feedback comes in the order the ids were asked.
    EXPECT_EQ(ui.feedback(), "sock:plug-removed \ne:text t\nc:active -1 \ncal:clicked " +
                                 std::string(date) +
                                 "\nfc:file \nst:text \nsp:active 0\nimg:file \n"
                                 "box:visible 0\nbox:sensitive 1\nmain:size 200 100\n");
    destroy_windows(ui);
}

}  // namespace
