// The state of the container and window classes on request: the lines their
// feedback would write, and the commands that restore it.
#include "widget_cases.h"
#include "widgets/class_row.h"

namespace {

// scene is run on "w" with "w:" added. ask must then write asked, and save must write saved.
struct state_case {
    const char *what;
    const char *ui;                  // the object "w"
    std::vector<std::string> scene;  // commands for "w"
    std::string asked;               // what ask writes
    std::string saved;               // what save writes
};

std::ostream &operator<<(std::ostream &os, const state_case &c) { return os << c.what; }

// Flushes and rewinds the file, reads it back whole and closes it, so the caller must not use the
// file afterwards.
std::string captured(FILE *file)
{
    fflush(file);
    rewind(file);
    std::string text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    fclose(file);
    return text;
}

const class_row &row_of(GObject *obj)
{
    const class_row *row = exact_class_row(G_OBJECT_TYPE(obj));
    EXPECT_NE(row, nullptr);
    return *row;
}

// The class row's ask writes into a temporary file, whose text is returned.
std::string ask(ui_fixture &ui)
{
    FILE *out = tmpfile();
    row_of(ui.obj("w")).ask(ui.obj("w"), out);
    return captured(out);
}

// The id "w" given to save starts each line written.
std::string save(ui_fixture &ui)
{
    FILE *out = tmpfile();
    row_of(ui.obj("w")).save(ui.obj("w"), "w", out);
    return captured(out);
}

// A saved line as the reader decodes it.
std::string decoded(const std::string &line)
{
    // A backslash followed by n gives a newline; followed by any other character, it gives that
    // character. So the saved "a\\\\b" gives a\b, and a lone backslash at the very end stays as it
    // is.
    std::string text;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '\\' && i + 1 < line.size())
            text += line[++i] == 'n' ? '\n' : line[i];
        else
            text += line[i];
    }
    return text;
}

std::string ui_of(const state_case &c)
{
    // Containers other than windows live in a window that is never shown.
    std::string object = c.ui;
    // A substring search over the whole XML decides this, so dialogs and assistants, which are
    // windows themselves, stay at top level. Everything else is wrapped in the window "top".
    if (object.find("Dialog") == std::string::npos && object.find("Assistant") == std::string::npos)
        object = R"(<object class="GtkWindow" id="top"><child>)" + object + "</child></object>";
    return object;
}

class ContainerState : public testing::TestWithParam<state_case> {};

// What save writes, loaded into a fresh copy, gives the same answer to ask.
TEST_P(ContainerState, AskAndSaveAgree)
{
    const state_case &c = GetParam();
    ui_fixture ui(ui_of(c));
    for (const std::string &line : c.scene)
        ui.run("w:" + line);
    EXPECT_EQ(ask(ui), c.asked);
    std::string saved = save(ui);
    EXPECT_EQ(saved, c.saved);

    ui_fixture copy(ui_of(c));
    testing::internal::CaptureStderr();
    // Saved text is split at each '\n'. Every expected save ends in one, so no command is left
    // unread.
    for (size_t start = 0, end; (end = saved.find('\n', start)) != std::string::npos; start = end + 1)
        copy.run(decoded(saved.substr(start, end - start)));
    // stderr is captured over the whole restore, so any command the copy rejects fails the test.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Only ask is compared on the copy; save is checked once, on the original.
    EXPECT_EQ(ask(copy), c.asked);
    destroy_windows(ui);
    destroy_windows(copy);
}

// Both labels are visible, because the stack only shows visible children, and each is named by its
// packing property.
const char *const stack =
    R"(<object class="GtkStack" id="w">)"
    R"(<child><object class="GtkLabel" id="one"><property name="visible">1</property></object><packing><property name="name">one</property></packing></child>)"
    R"(<child><object class="GtkLabel" id="two"><property name="visible">1</property></object><packing><property name="name">two</property></packing></child>)"
    R"(</object>)";

// The first child is an explicit row "ra". The label "rb" and the label without an id are wrapped
// in rows by the list box. So ask reports row 1 by the id "rb" and row 2 with an empty id.
const char *const list_box =
    R"(<object class="GtkListBox" id="w"><property name="selection-mode">multiple</property>)"
    R"(<child><object class="GtkListBoxRow" id="ra"><child><object class="GtkLabel"/></child></object></child>)"
    R"(<child><object class="GtkLabel" id="rb"/></child>)"
    R"(<child><object class="GtkLabel"/></child></object>)";

// The flow box wraps its labels too, and selecting child 1 is reported with the id fb.
const char *const flow_box =
    R"(<object class="GtkFlowBox" id="w">)"
    R"(<child><object class="GtkLabel" id="fa"/></child><child><object class="GtkLabel" id="fb"/></child>)"
    R"(</object>)";

// Multiple selection, over the list store m of three rows a, b and c.
const char *const icon_view =
    R"(<object class="GtkIconView" id="w"><property name="selection-mode">multiple</property>)"
    R"(<property name="model">m</property></object>)";

const char *const icon_model =
    R"(<object class="GtkListStore" id="m"><columns><column type="gchararray"/></columns>)"
    R"(<data><row><col id="0">a</col></row><row><col id="0">b</col></row><row><col id="0">c</col></row></data></object>)";

// Two pages, p1 and p2, so set_current_page 1 picks the second.
const char *const assistant =
    R"(<object class="GtkAssistant" id="w"><child><object class="GtkLabel" id="p1"/></child>)"
    R"(<child><object class="GtkLabel" id="p2"/></child></object>)";

// Selection saves start with unselect_all, so the restore clears the defaults first. The colour
// given as red is asked and saved as rgb(255,0,0). Header bar texts escape a backslash as two and
// a newline as \n.
INSTANTIATE_TEST_SUITE_P(Classes, ContainerState, testing::Values(
    state_case{"stack", stack, {"set_visible_child two"}, "w:visible_child two\n",
               "w:set_visible_child two\n"},
    state_case{"revealer", R"(<object class="GtkRevealer" id="w"/>)", {"set_reveal_child 1"},
               "w:reveal_child 1\n", "w:set_reveal_child 1\n"},
    state_case{"paned", R"(<object class="GtkPaned" id="w"/>)", {"set_position 42"},
               "w:position 42\n", "w:set_position 42\n"},
    state_case{"list box rows by position and id", list_box, {"select_row 2", "select_row 1"},
               "w:selected 1 rb\nw:selected 2 \n", "w:unselect_all\nw:select_row 1\nw:select_row 2\n"},
    state_case{"list box without a selection", list_box, {}, "w:selected -1 \n", "w:unselect_all\n"},
    state_case{"flow box", flow_box, {"select_child 1"}, "w:selected 1 fb\n",
               "w:unselect_all\nw:select_child 1\n"},
    state_case{"info bar", R"(<object class="GtkInfoBar" id="w"/>)",
               {"set_message_type error", "set_revealed 0"}, "w:message_type error\nw:revealed 0\n",
               "w:set_message_type error\nw:set_revealed 0\n"},
    state_case{"header bar texts escaped", R"(<object class="GtkHeaderBar" id="w"/>)",
               {"set_title a\\b", "set_subtitle two\nlines"},
               "w:title a\\\\b\nw:subtitle two\\nlines\n",
               "w:set_title a\\\\b\nw:set_subtitle two\\nlines\n"},
    state_case{"message dialog", R"(<object class="GtkMessageDialog" id="w"/>)",
               {"set_text Sure?", "set_secondary_text No way back."},
               "w:text Sure?\nw:secondary_text No way back.\n",
               "w:set_text Sure?\nw:set_secondary_text No way back.\n"},
    state_case{"assistant", assistant, {"set_current_page 1"}, "w:current_page 1\n",
               "w:set_current_page 1\n"},
    state_case{"colour chooser", R"(<object class="GtkColorChooserWidget" id="w"/>)",
               {"set_color red"}, "w:color rgb(255,0,0)\n", "w:set_color rgb(255,0,0)\n"},
    state_case{"font chooser", R"(<object class="GtkFontChooserWidget" id="w"/>)",
               {"set_font_name Serif Bold 14"}, "w:font Serif Bold 14\n",
               "w:set_font_name Serif Bold 14\n"}));

// An icon view needs its model beside it.
TEST(IconViewState, AskAndSaveNameItemsByPath)
{
    // The model is declared before the window so the icon view can find it by id.
    ui_fixture ui(icon_model + std::string(R"(<object class="GtkWindow" id="top"><child>)") +
                  icon_view + "</child></object>");
    ui.run("w:select_path 2");
    ui.run("w:select_path 0");
    // ask lists the selected paths in ascending order, whatever order they were selected in.
    EXPECT_EQ(ask(ui), "w:selected 0\nw:selected 2\n");
    std::string saved = save(ui);
    // save may list the paths in either order, so both are accepted.
    EXPECT_TRUE(saved == "w:unselect_all\nw:select_path 0\nw:select_path 2\n" ||
                saved == "w:unselect_all\nw:select_path 2\nw:select_path 0\n")
        << saved;
    destroy_windows(ui);
}

}  // namespace
