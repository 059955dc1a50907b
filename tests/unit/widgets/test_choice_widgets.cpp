// The state of the new choice classes on request: "ask" writes the lines
// their feedback would write, "save" the commands that bring the state
// back, and those commands, run on a fresh widget, do bring it back.
#include "widget_cases.h"
#include "widgets/class_row.h"

namespace {

// These are prepended to each case's widget, so "w" can name the list store "fruits" (rows 1 apple
// and 2 pear) or the adjustment "adj" (upper 10) by id.
const char *const fruits = R"(
<object class="GtkListStore" id="fruits">
  <columns><column type="gint"/><column type="gchararray"/></columns>
  <data><row><col id="0">1</col><col id="1">apple</col></row>
        <row><col id="0">2</col><col id="1">pear</col></row></data>
</object>
<object class="GtkAdjustment" id="adj"><property name="upper">10</property></object>)";

// Commands in before carry no "w:"; the test adds it. asked is "" for classes whose row has no
// ask.
struct state_case {
    const char *what;
    std::string widget;               // the object "w"
    std::vector<std::string> before;  // commands for "w" that set the state
    std::string asked;                // what "ask" writes, "" where it has none
    std::string saved;                // what "save" writes
};

// Lets gtest name a failing case by its what text instead of dumping its bytes.
std::ostream &operator<<(std::ostream &os, const state_case &c) { return os << c.what; }

// The writer runs against a temporary file. fflush moves buffered output into the file before
// rewind, and the text is read back whole in 4096-byte chunks before the file is closed.
std::string written(const std::function<void(FILE *)> &write)
{
    FILE *file = tmpfile();
    write(file);
    fflush(file);
    rewind(file);
    std::string text;
    char chunk[4096];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, file)) > 0;)
        text.append(chunk, n);
    fclose(file);
    return text;
}

const class_row &row_of(ui_fixture &ui)
{
    // The row is looked up by the exact GType of the object "w".
    const class_row *row = exact_class_row(G_OBJECT_TYPE(ui.obj("w")));
    EXPECT_NE(row, nullptr);
    return *row;
}

std::string asked(ui_fixture &ui)
{
    const class_row &row = row_of(ui);
    // A row without ask gives "", as the tool, model and link button rows expect.
    return row.ask ? written([&](FILE *f) { row.ask(ui.obj("w"), f); }) : "";
}

std::string saved(ui_fixture &ui)
{
    const class_row &row = row_of(ui);
    // save is given the id "w", which starts each line it writes.
    return written([&](FILE *f) { row.save(ui.obj("w"), "w", f); });
}

// The saved commands as "load" reads them: line by line, escapes decoded.
std::vector<std::string> loaded(const std::string &text)
{
    // The saved text goes through the reader's own routines, so escaped newlines and backslashes
    // come back decoded.
    FILE *f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    std::vector<std::string> lines;
    while (!input_at_eof(f)) {
        size_t capacity = 32;
        char *buf = static_cast<char *>(malloc(capacity));
        read_buf(f, buf, capacity);
        // An empty result is dropped, so only real commands are returned.
        if (buf[0] != '\0')
            lines.emplace_back(buf);
        free(buf);
    }
    forget_input(f);
    fclose(f);
    return lines;
}

class ChoiceState : public testing::TestWithParam<state_case> {};

TEST_P(ChoiceState, AskSaveAndRestore)
{
    const state_case &c = GetParam();
    // Both fixtures are built from the same objects, so the fresh widget sees the same model and
    // adjustment.
    std::string objects = fruits + c.widget;
    ui_fixture ui(objects);
    // Any text on stderr fails the case, and the message shows the command that caused it.
    for (const std::string &line : c.before)
        ASSERT_EQ(stderr_of(ui, "w:" + line), "") << line;
    EXPECT_EQ(asked(ui), c.asked);
    EXPECT_EQ(saved(ui), c.saved);

    // The round trip: a fresh widget given only the saved commands must answer ask and save just
    // as the first did.
    ui_fixture fresh(objects);
    for (const std::string &line : loaded(c.saved))
        ASSERT_EQ(stderr_of(fresh, line), "") << line;
    EXPECT_EQ(asked(fresh), c.asked);
    EXPECT_EQ(saved(fresh), c.saved);
    destroy_windows(ui);
    destroy_windows(fresh);
}

// In the search entry row, the command holds a real newline and one backslash, and both are
// written back escaped. The toggle tool button's label T comes from the builder, yet save still
// writes it. For the level bar, set_range is saved before set_value, so restoring 6 is not clamped
// by the widget's earlier bounds.
INSTANTIATE_TEST_SUITE_P(Classes, ChoiceState, testing::Values(
    state_case{"combo box on a list store",
               R"(<object class="GtkComboBox" id="w"><property name="model">fruits</property></object>)",
               {"set_active 1"}, "w:active 1 pear\n", "w:set_active 1\n"},
    state_case{"combo box without a choice",
               R"(<object class="GtkComboBox" id="w"><property name="model">fruits</property></object>)",
               {}, "w:active -1 \n", "w:set_active -1\n"},
    state_case{"search entry, its text escaped",
               R"(<object class="GtkSearchEntry" id="w"/>)",
               {"set_text a\nb\\"}, "w:text a\\nb\\\\\n", "w:set_text a\\nb\\\\\n"},
    state_case{"search bar shown",
               R"(<object class="GtkSearchBar" id="w"/>)",
               {"set_search_mode 1"}, "w:1 \n", "w:set_search_mode 1\n"},
    state_case{"tool button's label and icon",
               R"(<object class="GtkToolButton" id="w"/>)",
               {"set_label Copy", "set_icon_name edit-copy"}, "",
               "w:set_label Copy\nw:set_icon_name edit-copy\n"},
    state_case{"toggle tool button on",
               R"(<object class="GtkToggleToolButton" id="w"><property name="label">T</property></object>)",
               {"set_active 1"}, "w:1 \n", "w:set_label T\nw:set_active 1\n"},
    state_case{"menu button off",
               R"(<object class="GtkMenuButton" id="w"/>)",
               {}, "w:0 \n", "w:set_active 0\n"},
    state_case{"model button's label",
               R"(<object class="GtkModelButton" id="w"/>)",
               {"set_label Model"}, "", "w:set_label Model\n"},
    state_case{"link button's label and address",
               R"(<object class="GtkLinkButton" id="w"><property name="uri">a:b</property></object>)",
               {"set_label Site", "set_uri x:y"}, "", "w:set_label Site\nw:set_uri x:y\n"},
    state_case{"check menu item on",
               R"(<object class="GtkCheckMenuItem" id="w"/>)",
               {"set_active 1"}, "w:1 \n", "w:set_active 1\n"},
    state_case{"level bar's bounds and value",
               R"(<object class="GtkLevelBar" id="w"/>)",
               {"set_range 2 20", "set_value 4.5"}, "w:value 4.500000\n",
               "w:set_range 2.000000 20.000000\nw:set_value 4.500000\n"},
    state_case{"level bar moved above its old bounds",
               R"(<object class="GtkLevelBar" id="w"/>)",
               {"set_range 5 9", "set_value 6"}, "w:value 6.000000\n",
               "w:set_range 5.000000 9.000000\nw:set_value 6.000000\n"},
    state_case{"scale button's value",
               R"(<object class="GtkScaleButton" id="w"><property name="adjustment">adj</property></object>)",
               {"set_value 3"}, "w:value 3.000000\n", "w:set_value 3.000000\n"},
    state_case{"old horizontal scale as a scale",
               R"(<object class="GtkHScale" id="w"><property name="adjustment">adj</property></object>)",
               {"set_value 7"}, "w:value 7.000000\n", "w:set_value 7.000000\n"}));

}  // namespace
