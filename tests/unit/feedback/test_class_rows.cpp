// How a class finds its record: commands by the exact class, the wiring
// only through a record that is matched is-a, and "force" by the nearest
// class that says what it writes.
#include "widgets/class_row.h"
#include "wired_fixture.h"

#include <string>

namespace {

// A subclass that no record names: a class of the test's own, made once.
GType subclass_of(GType parent, const char *name)
{
    GType type = g_type_from_name(name);
    if (type != 0)
        return type;
    GTypeQuery query;
    g_type_query(parent, &query);
    return g_type_register_static_simple(parent, g_intern_static_string(name), query.class_size,
                                         nullptr, query.instance_size, nullptr, GTypeFlags(0));
}

void register_subclasses()
{
    subclass_of(GTK_TYPE_LABEL, "RowsLabel");
    subclass_of(GTK_TYPE_BUTTON, "RowsButton");
    subclass_of(GTK_TYPE_TOGGLE_BUTTON, "RowsToggleButton");
    subclass_of(GTK_TYPE_MENU_ITEM, "RowsMenuItem");
    subclass_of(GTK_TYPE_DIALOG, "RowsDialog");
    subclass_of(GTK_TYPE_ENTRY, "RowsEntry");
    subclass_of(GTK_TYPE_SPIN_BUTTON, "RowsSpinButton");
}

std::string object_ui(const char *cls, const char *extra = "")
{
    return std::string("<object class=\"GtkAdjustment\" id=\"adj\"><property name=\"upper\">10"
                       "</property><property name=\"step-increment\">1</property></object>"
                       "<object class=\"") + cls + "\" id=\"w\">" + extra + "</object>";
}

// Commands: a subclass gets only what every widget knows.
struct command_case {
    const char *cls;
    const char *line;
    std::string err;  // standard error, exactly
};

std::ostream &operator<<(std::ostream &os, const command_case &c)
{
    return os << c.cls << " " << c.line;
}

class CommandsByExactClass : public testing::TestWithParam<command_case> {};

TEST_P(CommandsByExactClass, SubclassGetsOnlyTheGenericActions)
{
    register_subclasses();
    ui_fixture f(object_ui(GetParam().cls));
    testing::internal::CaptureStderr();
    f.run(GetParam().line);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), GetParam().err);
}

constexpr char generic_list[] =
    "block, set_sensitive, set_visible, set_tooltip_text, grab_focus, set_size_request, style, "
    "force, ping, ask, save, snapshot\n";

INSTANTIATE_TEST_SUITE_P(Rows, CommandsByExactClass, testing::Values(
    command_case{"GtkLabel", "w:set_text x", ""},
    command_case{"RowsLabel", "w:set_text x",
                 "ignoring RowsLabel command \"w:set_text x\"\n"
                 "  RowsLabel has no action 'set_text'; it knows: " + std::string(generic_list)},
    command_case{"RowsLabel", "w:set_visible 1", ""},
    command_case{"GtkMenuItem", "w:set_label x",
                 "ignoring GtkMenuItem command \"w:set_label x\"\n"
                 "  GtkMenuItem has no action 'set_label'; it knows: " + std::string(generic_list)},
    command_case{"GtkDialog", "w:set_title x", ""},
    command_case{"RowsDialog", "w:set_title x",
                 "ignoring RowsDialog command \"w:set_title x\"\n"
                 "  RowsDialog has no action 'set_title'; it knows: " + std::string(generic_list)}));

// Wiring: a record matched is-a wires its subclasses, one matched exactly
// does not; a record that wires nothing leaves the walk to go on.
struct wiring_case {
    const char *cls;
    bool wired;  // the wiring connected handlers of its own
};

std::ostream &operator<<(std::ostream &os, const wiring_case &c)
{
    return os << c.cls;
}

class WiringThroughIsA : public testing::TestWithParam<wiring_case> {};

TEST_P(WiringThroughIsA, OnlyIsARecordsReachSubclasses)
{
    register_subclasses();
    wired_ui f(object_ui(GetParam().cls));
    GObject *w = f.obj("w");
    EXPECT_EQ(g_object_get_data(w, "signal-id") != nullptr, GetParam().wired);
    // A window is kept with its builder, as the wiring's records are.
}

INSTANTIATE_TEST_SUITE_P(Rows, WiringThroughIsA, testing::Values(
    wiring_case{"GtkButton", true},
    wiring_case{"RowsButton", false},
    wiring_case{"GtkToggleButton", true},
    wiring_case{"RowsToggleButton", false},
    wiring_case{"GtkMenuItem", true},
    wiring_case{"RowsMenuItem", true},
    wiring_case{"GtkDialog", true},
    wiring_case{"RowsDialog", true},
    wiring_case{"GtkLabel", false}));

// "force": the nearest class that says what it writes.
struct force_case {
    const char *cls;
    const char *extra;
    const char *line;
};

std::ostream &operator<<(std::ostream &os, const force_case &c)
{
    return os << c.cls;
}

class ForceByNearestRecord : public testing::TestWithParam<force_case> {};

TEST_P(ForceByNearestRecord, WritesTheNearestClassLine)
{
    register_subclasses();
    ui_fixture f(object_ui(GetParam().cls, GetParam().extra));
    f.run("w:force");
    EXPECT_EQ(f.feedback(), GetParam().line);
}

constexpr char spin_props[] =
    "<property name=\"adjustment\">adj</property><property name=\"value\">3</property>";
constexpr char entry_props[] = "<property name=\"text\">typed</property>";

INSTANTIATE_TEST_SUITE_P(Rows, ForceByNearestRecord, testing::Values(
    force_case{"GtkEntry", entry_props, "w:text typed\n"},
    force_case{"RowsEntry", entry_props, "w:text typed\n"},
    force_case{"GtkSpinButton", spin_props, "w:text 3.000000\n"},
    force_case{"RowsSpinButton", spin_props, "w:text 3.000000\n"}));

}  // namespace
