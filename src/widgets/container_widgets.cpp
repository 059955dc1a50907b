// Stacks and their switchers, revealers, popovers, paned, list and flow
// boxes, icon views, info and header bars, assistants, the window classes
// beyond the plain window and dialog, and the chooser widgets.
#include "widgets/families.h"
#include "feedback/container_feedback.h"
#include "treeview/treeview.h"

#include <string>

namespace {

// Each class's actions, in the order they are tried.
bool stack_set_visible_child(command_data *cmd);
bool revealer_set_reveal_child(command_data *cmd);
bool popover_popup(command_data *cmd);
bool popover_popdown(command_data *cmd);
bool paned_set_position(command_data *cmd);
bool list_box_select_row(command_data *cmd);
bool list_box_unselect_row(command_data *cmd);
bool list_box_select_all(command_data *cmd);
bool list_box_unselect_all(command_data *cmd);
bool flow_box_select_child(command_data *cmd);
bool flow_box_unselect_child(command_data *cmd);
bool flow_box_select_all(command_data *cmd);
bool flow_box_unselect_all(command_data *cmd);
bool icon_view_select_path(command_data *cmd);
bool icon_view_unselect_path(command_data *cmd);
bool icon_view_select_all(command_data *cmd);
bool icon_view_unselect_all(command_data *cmd);
bool info_bar_set_message_type(command_data *cmd);
bool info_bar_set_revealed(command_data *cmd);
bool header_bar_set_title(command_data *cmd);
bool header_bar_set_subtitle(command_data *cmd);
bool message_dialog_set_text(command_data *cmd);
bool message_dialog_set_secondary_text(command_data *cmd);
bool assistant_set_current_page(command_data *cmd);
bool assistant_set_page_complete(command_data *cmd);

constexpr action_row stack_actions[] = {
    {.action = "set_visible_child", .run = stack_set_visible_child, .form = "NAME"},
};

constexpr action_row revealer_actions[] = {
    {.action = "set_reveal_child", .run = revealer_set_reveal_child, .form = "0|1"},
};

constexpr action_row popover_actions[] = {
    {.action = "popup", .run = popover_popup, .form = ""},
    {.action = "popdown", .run = popover_popdown, .form = ""},
};

constexpr action_row paned_actions[] = {
    {.action = "set_position", .run = paned_set_position, .form = "POSITION (0 to 16384)"},
};

constexpr action_row list_box_actions[] = {
    {.action = "select_row", .run = list_box_select_row, .form = "POSITION"},
    {.action = "unselect_row", .run = list_box_unselect_row, .form = "POSITION"},
    {.action = "select_all", .run = list_box_select_all, .form = ""},
    {.action = "unselect_all", .run = list_box_unselect_all, .form = ""},
};

constexpr action_row flow_box_actions[] = {
    {.action = "select_child", .run = flow_box_select_child, .form = "POSITION"},
    {.action = "unselect_child", .run = flow_box_unselect_child, .form = "POSITION"},
    {.action = "select_all", .run = flow_box_select_all, .form = ""},
    {.action = "unselect_all", .run = flow_box_unselect_all, .form = ""},
};

constexpr action_row icon_view_actions[] = {
    {.action = "select_path", .run = icon_view_select_path, .form = "PATH"},
    {.action = "unselect_path", .run = icon_view_unselect_path, .form = "PATH"},
    {.action = "select_all", .run = icon_view_select_all, .form = ""},
    {.action = "unselect_all", .run = icon_view_unselect_all, .form = ""},
};

constexpr action_row info_bar_actions[] = {
    {.action = "set_message_type", .run = info_bar_set_message_type,
     .form = "info|warning|question|error|other"},
    {.action = "set_revealed", .run = info_bar_set_revealed, .form = "0|1"},
};

constexpr action_row header_bar_actions[] = {
    {.action = "set_title", .run = header_bar_set_title, .form = "TEXT"},
    {.action = "set_subtitle", .run = header_bar_set_subtitle, .form = "TEXT"},
};

// Then the window actions.
constexpr action_row message_dialog_actions[] = {
    {.action = "set_text", .run = message_dialog_set_text, .form = "TEXT"},
    {.action = "set_secondary_text", .run = message_dialog_set_secondary_text, .form = "TEXT"},
};

constexpr action_row assistant_actions[] = {
    {.action = "set_current_page", .run = assistant_set_current_page, .form = "PAGE"},
    {.action = "set_page_complete", .run = assistant_set_page_complete, .form = "PAGE 0|1"},
};

// Windows of every class take their own actions, then the window actions.
void update_window_row(command_data *cmd)
{
    // Each window record's own actions are tried first, then the window commands; update_widget
    // runs only when neither list takes the command. A record with no actions, such as the
    // application window's, passes an empty span and goes straight to the window commands.
    if (!run_row_actions(cmd, cmd->row->actions) && !run_row_actions(cmd, window_commands))
        update_widget(cmd);
}

// Selections that the box's own commands make are theirs to report.
void update_selecting(command_data *cmd)
{
    // The scope object lives until this function returns, so every selection change made while
    // update_by_row runs the box's actions happens inside it.
    command_on scope(cmd->obj);
    update_by_row(cmd);
}

// A window of another class closes, hides and ends the program as a plain
// window does.
void wire_message_dialog(GObject *dialog, info *wiring)
{
    // The plain window wiring comes first, so the dialog closes, hides and ends the program as a
    // plain window does before its own response handlers are added.
    wire_window(dialog, wiring);
    // The response line is connected ahead of close_on_response on the same signal.
    connect_tagged(dialog, "response", G_CALLBACK(send_response), "response", wiring->out);
    connect_recorded(dialog, "response", G_CALLBACK(close_on_response), nullptr);
}

void wire_about_dialog(GObject *dialog, info *wiring)
{
    wire_window(dialog, wiring);
    // An about dialog writes no response line; its only extra handler is the one that closes it on
    // an answer.
    connect_recorded(dialog, "response", G_CALLBACK(close_on_answer), nullptr);
}

void wire_assistant(GObject *assistant, info *wiring)
{
    wire_window(assistant, wiring);
    // The apply, cancel and close lines carry the tag alone, with no data.
    connect_tagged(assistant, "apply", G_CALLBACK(send_tag_only), "apply", wiring->out);
    connect_tagged(assistant, "cancel", G_CALLBACK(send_tag_only), "cancel", wiring->out);
    connect_tagged(assistant, "close", G_CALLBACK(send_tag_only), "close", wiring->out);
    // Each page the assistant prepares to show writes its position under the current_page tag.
    connect_tagged(assistant, "prepare", G_CALLBACK(send_assistant_page), "current_page",
                   wiring->out);
}

// The state on request: the lines the class's feedback writes, or, for a
// class that writes none, what a person sees in the same form.
template <void (*send)(GtkWidget *, feedback_link *), const char *tag>
void ask_as_feedback(GObject *obj, FILE *out)
{
    // The link is built on the stack for this one call, with only the output and tag set. A
    // non-type template parameter cannot be a string literal, which is why the tags below are
    // named constexpr char arrays.
    feedback_link link = {.out = out, .tag = tag};
    // The send function is the same one the record's force uses, so a request writes the same line
    // the feedback would.
    send(GTK_WIDGET(obj), &link);
}

constexpr char visible_child_tag[] = "visible_child";
constexpr char position_tag[] = "position";
constexpr char selected_tag[] = "selected";
constexpr char current_page_tag[] = "current_page";
constexpr char file_tag[] = "file";
constexpr char color_tag[] = "color";
constexpr char font_tag[] = "font";

void send_file_name(GtkWidget *chooser, feedback_link *link)
{
    send_chooser_filename(GTK_FILE_CHOOSER(chooser), link);
}

// The "1" and "0" here are the same two words that the 0|1 actions read, so a saved line restores
// the same state.
const char *truth(bool value) { return value ? "1" : "0"; }

void ask_revealer(GObject *obj, FILE *out)
{
    // A revealer writes no feedback of its own, so its state is reported in the same
    // "reveal_child" line form.
    send_feedback(out, obj, "reveal_child", truth(gtk_revealer_get_reveal_child(GTK_REVEALER(obj))));
}

// Declared ahead because the ask and save functions use it before its definition further down,
// next to the message type table.
const char *message_type_word(GtkMessageType type);

void ask_info_bar(GObject *obj, FILE *out)
{
    GtkInfoBar *bar = GTK_INFO_BAR(obj);
    // Message types that are not in the table are reported as "other".
    send_feedback(out, obj, "message_type", message_type_word(gtk_info_bar_get_message_type(bar)));
    send_feedback(out, obj, "revealed", truth(gtk_info_bar_get_revealed(bar)));
}

void ask_header_bar(GObject *obj, FILE *out)
{
    // The title and the subtitle are each written as a separate line.
    send_feedback(out, obj, "title", gtk_header_bar_get_title(GTK_HEADER_BAR(obj)));
    send_feedback(out, obj, "subtitle", gtk_header_bar_get_subtitle(GTK_HEADER_BAR(obj)));
}

void ask_message_dialog(GObject *obj, FILE *out)
{
    // Both pointers start null, so a text the dialog does not have stays null; g_autofree releases
    // the copies that g_object_get makes.
    g_autofree gchar *text = nullptr, *secondary = nullptr;
    g_object_get(obj, "text", &text, "secondary-text", &secondary, nullptr);
    send_feedback(out, obj, "text", text);
    send_feedback(out, obj, "secondary_text", secondary);
}

// The state as commands: one "ID:ACTION DATA" line each, the data escaped
// as the line format wants it; an absent text is saved as an empty one.
void save_line(FILE *out, const char *id, const char *action, const char *data = nullptr)
{
    // With no data the line is just "ID:ACTION"; with data it becomes, for example,
    // "box:select_row 2", with a single space before the escaped data.
    fprintf(out, "%s:%s", id, action);
    if (data != nullptr) {
        fputc(' ', out);
        fputs_escaped(data, out);
    }
    fputc('\n', out);
}

void save_number(FILE *out, const char *id, const char *action, int value)
{
    // The temporary string from std::to_string lives until the end of the full expression, so its
    // c_str is still valid while save_line writes it.
    save_line(out, id, action, std::to_string(value).c_str());
}

void save_stack(GObject *obj, const char *id, FILE *out)
{
    const char *name = gtk_stack_get_visible_child_name(GTK_STACK(obj));
    // A stack with no visible child name writes nothing, because set_visible_child needs a name to
    // look up.
    if (name != nullptr)
        save_line(out, id, "set_visible_child", name);
}

void save_revealer(GObject *obj, const char *id, FILE *out)
{
    save_line(out, id, "set_reveal_child", truth(gtk_revealer_get_reveal_child(GTK_REVEALER(obj))));
}

void save_paned(GObject *obj, const char *id, FILE *out)
{
    // The saved position goes back through set_position, so it has to stay within the range that
    // action accepts.
    save_number(out, id, "set_position", gtk_paned_get_position(GTK_PANED(obj)));
}

void save_list_box(GObject *obj, const char *id, FILE *out)
{
    // The saved lines clear the selection before selecting again, so restoring does not add to
    // whatever is already selected. For example, with rows 0 and 2 selected, the output is
    // unselect_all, then select_row 0, then select_row 2.
    save_line(out, id, "unselect_all");
    GList *rows = gtk_list_box_get_selected_rows(GTK_LIST_BOX(obj));
    for (GList *l = rows; l != nullptr; l = l->next)
        save_number(out, id, "select_row", gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(l->data)));
    // Only the list itself is freed here; the rows in it belong to the box.
    g_list_free(rows);
}

void save_flow_box(GObject *obj, const char *id, FILE *out)
{
    // The selection is cleared first and then rebuilt child by child, in the same pattern as the
    // list box.
    save_line(out, id, "unselect_all");
    GList *children = gtk_flow_box_get_selected_children(GTK_FLOW_BOX(obj));
    for (GList *l = children; l != nullptr; l = l->next)
        save_number(out, id, "select_child",
                    gtk_flow_box_child_get_index(GTK_FLOW_BOX_CHILD(l->data)));
    g_list_free(children);
}

void save_icon_view(GObject *obj, const char *id, FILE *out)
{
    save_line(out, id, "unselect_all");
    // Unlike the rows and children above, the paths in this list belong to the caller, so each
    // path is freed along with the list.
    GList *paths = gtk_icon_view_get_selected_items(GTK_ICON_VIEW(obj));
    for (GList *l = paths; l != nullptr; l = l->next) {
        // The path text, such as "0:1" for the second child of the first item, is what select_path
        // reads back through item_path.
        g_autofree gchar *text = gtk_tree_path_to_string(static_cast<GtkTreePath *>(l->data));
        save_line(out, id, "select_path", text);
    }
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
}

void save_info_bar(GObject *obj, const char *id, FILE *out)
{
    GtkInfoBar *bar = GTK_INFO_BAR(obj);
    // The message type is saved by its word, the same word that set_message_type looks up in the
    // table.
    save_line(out, id, "set_message_type", message_type_word(gtk_info_bar_get_message_type(bar)));
    save_line(out, id, "set_revealed", truth(gtk_info_bar_get_revealed(bar)));
}

void save_header_bar(GObject *obj, const char *id, FILE *out)
{
    const char *title = gtk_header_bar_get_title(GTK_HEADER_BAR(obj));
    const char *subtitle = gtk_header_bar_get_subtitle(GTK_HEADER_BAR(obj));
    // A title that is not set is saved as an empty text, so restoring clears it.
    save_line(out, id, "set_title", title ? title : "");
    save_line(out, id, "set_subtitle", subtitle ? subtitle : "");
}

void save_message_dialog(GObject *obj, const char *id, FILE *out)
{
    g_autofree gchar *text = nullptr, *secondary = nullptr;
    g_object_get(obj, "text", &text, "secondary-text", &secondary, nullptr);
    // An empty secondary text is saved as "", which clears it again on restore.
    save_line(out, id, "set_text", text ? text : "");
    save_line(out, id, "set_secondary_text", secondary ? secondary : "");
}

void save_assistant(GObject *obj, const char *id, FILE *out)
{
    // A value below zero means there is no current page, and then no line is written.
    int page = gtk_assistant_get_current_page(GTK_ASSISTANT(obj));
    if (page >= 0)
        save_number(out, id, "set_current_page", page);
}

void save_file_chooser(GObject *obj, const char *id, FILE *out)
{
    // When no file is chosen the name is null and no line is written.
    g_autofree gchar *name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(obj));
    if (name != nullptr)
        save_line(out, id, "set_filename", name);
}

void save_color_chooser(GObject *obj, const char *id, FILE *out)
{
    GdkRGBA color;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(obj), &color);
    // The string form from gdk_rgba_to_string is one that gdk_rgba_parse reads back in the
    // set_color action.
    g_autofree gchar *text = gdk_rgba_to_string(&color);
    save_line(out, id, "set_color", text);
}

void save_font_chooser(GObject *obj, const char *id, FILE *out)
{
    // A chooser with no font set gives null, and nothing is saved for it.
    g_autofree gchar *font = gtk_font_chooser_get_font(GTK_FONT_CHOOSER(obj));
    if (font != nullptr)
        save_line(out, id, "set_font_name", font);
}

using enum class_test;

// Records that set a handler take commands through that handler. update_selecting still reaches
// the record's actions through update_by_row, and update_window_row adds the window commands after
// them. Records without ask or save, such as the popover, have nothing to tell or restore. The
// three chooser widgets use action tables shared with the chooser buttons.
const class_row classes[] = {
    {.type = gtk_stack_get_type, .actions = stack_actions,
     .links = {{"notify::visible-child", G_CALLBACK(send_stack_child), "visible_child"}},
     .force_tag = "visible_child", .force = send_current_stack_child,
     .ask = ask_as_feedback<send_current_stack_child, visible_child_tag>, .save = save_stack},
    {.type = gtk_revealer_get_type, .actions = revealer_actions, .ask = ask_revealer,
     .save = save_revealer},
    {.type = gtk_popover_get_type, .actions = popover_actions,
     .links = {{"closed", G_CALLBACK(send_tag_only), "closed"}}},
    {.type = gtk_paned_get_type, .actions = paned_actions,
     .links = {{"notify::position", G_CALLBACK(send_paned_position), "position"}},
     .force_tag = "position", .force = send_current_paned_position,
     .ask = ask_as_feedback<send_current_paned_position, position_tag>, .save = save_paned},
    {.type = gtk_list_box_get_type, .actions = list_box_actions, .handler = update_selecting,
     .links = {{"row-activated", G_CALLBACK(send_list_box_row), "activated"},
               {"selected-rows-changed", G_CALLBACK(send_list_box_selection), "selected"}},
     .force_tag = "selected", .force = send_current_list_box_selection,
     .ask = ask_as_feedback<send_current_list_box_selection, selected_tag>,
     .save = save_list_box},
    {.type = gtk_flow_box_get_type, .actions = flow_box_actions, .handler = update_selecting,
     .links = {{"child-activated", G_CALLBACK(send_flow_box_child), "activated"},
               {"selected-children-changed", G_CALLBACK(send_flow_box_selection), "selected"}},
     .force_tag = "selected", .force = send_current_flow_box_selection,
     .ask = ask_as_feedback<send_current_flow_box_selection, selected_tag>,
     .save = save_flow_box},
    {.type = gtk_icon_view_get_type, .actions = icon_view_actions, .handler = update_selecting,
     .links = {{"item-activated", G_CALLBACK(send_icon_view_item), "activated"},
               {"selection-changed", G_CALLBACK(send_icon_view_selection), "selected"}},
     .force_tag = "selected", .force = send_current_icon_view_selection,
     .ask = ask_as_feedback<send_current_icon_view_selection, selected_tag>,
     .save = save_icon_view},
    {.type = gtk_info_bar_get_type, .actions = info_bar_actions,
     .links = {{"response", G_CALLBACK(send_response), "response"}}, .ask = ask_info_bar,
     .save = save_info_bar},
    {.type = gtk_header_bar_get_type, .actions = header_bar_actions, .ask = ask_header_bar,
     .save = save_header_bar},
    {.type = gtk_application_window_get_type, .handler = update_window_row},
    {.type = gtk_about_dialog_get_type, .handler = update_window_row, .wire = wire_about_dialog},
    {.type = gtk_message_dialog_get_type, .actions = message_dialog_actions,
     .handler = update_window_row, .wire = wire_message_dialog, .ask = ask_message_dialog,
     .save = save_message_dialog},
    {.type = gtk_assistant_get_type, .actions = assistant_actions, .handler = update_window_row,
     .wire = wire_assistant, .force_tag = "current_page", .force = send_current_assistant_page,
     .ask = ask_as_feedback<send_current_assistant_page, current_page_tag>,
     .save = save_assistant},
    {.type = gtk_offscreen_window_get_type, .handler = update_window_row},
    {.type = gtk_file_chooser_widget_get_type, .actions = file_chooser_commands,
     .links = {{"file-activated", G_CALLBACK(send_chooser_filename), "file"}},
     .force_tag = "file", .force = send_file_name, .ask = ask_as_feedback<send_file_name, file_tag>,
     .save = save_file_chooser},
    {.type = gtk_color_chooser_widget_get_type, .actions = color_chooser_commands,
     .links = {{"color-activated", G_CALLBACK(send_chosen_color), "color"}},
     .force_tag = "color", .force = send_current_color,
     .ask = ask_as_feedback<send_current_color, color_tag>, .save = save_color_chooser},
    {.type = gtk_font_chooser_widget_get_type, .actions = font_chooser_commands,
     .links = {{"font-activated", G_CALLBACK(send_chosen_font), "font"}},
     .force_tag = "font", .force = send_current_font,
     .ask = ask_as_feedback<send_current_font, font_tag>, .save = save_font_chooser},
};

// Positions count from 0; one beyond the last names nothing.
template <typename Item, typename Box>
Item *item_at(command_data *cmd, Box *box, Item *(*get)(Box *, int))
{
    int position;
    // If scan_exact rejects the data, this returns null without a refusal of its own; only a
    // number that names no item is refused.
    if (!scan_exact(cmd->data, "%d %c", &position))
        return nullptr;
    // A negative position is refused without calling get. For a box with three rows, positions 0
    // to 2 name rows, while 3 gets null from get and is refused.
    Item *item = position >= 0 ? get(box, position) : nullptr;
    if (item == nullptr)
        refuse_because("there is no item at position %d", position);
    return item;
}

bool stack_set_visible_child(command_data *cmd)
{
    GtkStack *stack = GTK_STACK(cmd->obj);
    // The name is looked up before anything is set, so a name the stack does not have is refused
    // without changing the stack.
    GtkWidget *child = gtk_stack_get_child_by_name(stack, cmd->data);
    if (child == nullptr)
        return refuse_because("the stack has no child named \"%s\"", cmd->data);
    // The toolkit only warns about a hidden child, and shows none.
    if (!gtk_widget_get_visible(child))
        return refuse_because("the child \"%s\" is hidden", cmd->data);
    gtk_stack_set_visible_child_name(stack, cmd->data);
    return true;
}

bool revealer_set_reveal_child(command_data *cmd)
{
    unsigned value;
    // scan_truth reads the 0|1 form into value; anything else leaves the revealer unchanged.
    if (!scan_truth(cmd->data, &value))
        return false;
    gtk_revealer_set_reveal_child(GTK_REVEALER(cmd->obj), value);
    return true;
}

// A popover points at its widget; one whose widget is not on the screen
// has nowhere to appear, and the toolkit fails a check of its own on it.
bool popover_popup(command_data *cmd)
{
    // The action takes no data; any text after it gives false with no refusal message from this
    // function.
    if (!is_blank(cmd->data))
        return false;
    // The anchor is checked before popping up, so the toolkit's own check is never reached with an
    // anchor that is missing or unmapped.
    GtkWidget *anchor = gtk_popover_get_relative_to(GTK_POPOVER(cmd->obj));
    if (anchor == nullptr)
        return refuse_because("the popover points at no widget");
    if (!gtk_widget_get_mapped(anchor))
        return refuse_because("the widget the popover points at is not shown");
    gtk_popover_popup(GTK_POPOVER(cmd->obj));
    return true;
}

// A popover that is down stays down, without a "closed" line.
bool popover_popdown(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    // The visibility test keeps popdown from running on a popover that is already down.
    if (gtk_widget_get_visible(GTK_WIDGET(cmd->obj)))
        gtk_popover_popdown(GTK_POPOVER(cmd->obj));
    return true;
}

bool paned_set_position(command_data *cmd)
{
    int position;
    // Data that is not a single number, or a position below 0 or above max_widget_size, gives
    // false without calling the toolkit.
    if (!scan_exact(cmd->data, "%d %c", &position) || position < 0 || position > max_widget_size)
        return false;
    gtk_paned_set_position(GTK_PANED(cmd->obj), position);
    return true;
}

// A box that selects nothing, or one row only, cannot take every row.
bool refuse_unless_selectable(GtkSelectionMode mode, bool all)
{
    // No item can be selected in none mode, neither one item nor all of them. In single or browse
    // mode one item can be selected, but select_all is refused. For example, mode SINGLE with all
    // set to true is refused.
    if (mode == GTK_SELECTION_NONE)
        return refuse_because("the selection mode is none");
    if (all && mode != GTK_SELECTION_MULTIPLE)
        return refuse_because("only a multiple selection takes every item");
    return true;
}

GtkListBox *list_box_of(command_data *cmd) { return GTK_LIST_BOX(cmd->obj); }

bool list_box_select_row(command_data *cmd)
{
    // The position is looked up before the mode is checked. So a bad position is the refusal that
    // gets reported even when the box selects nothing.
    GtkListBoxRow *row = item_at(cmd, list_box_of(cmd), gtk_list_box_get_row_at_index);
    if (row == nullptr ||
        !refuse_unless_selectable(gtk_list_box_get_selection_mode(list_box_of(cmd)), false))
        return false;
    gtk_list_box_select_row(list_box_of(cmd), row);
    return true;
}

bool list_box_unselect_row(command_data *cmd)
{
    // Unselecting does not check the mode; it needs only a row that exists.
    GtkListBoxRow *row = item_at(cmd, list_box_of(cmd), gtk_list_box_get_row_at_index);
    if (row == nullptr)
        return false;
    gtk_list_box_unselect_row(list_box_of(cmd), row);
    return true;
}

bool list_box_select_all(command_data *cmd)
{
    // Blank data is checked first, so text after select_all gives false before the mode is looked
    // at.
    if (!is_blank(cmd->data) ||
        !refuse_unless_selectable(gtk_list_box_get_selection_mode(list_box_of(cmd)), true))
        return false;
    gtk_list_box_select_all(list_box_of(cmd));
    return true;
}

bool list_box_unselect_all(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_list_box_unselect_all(list_box_of(cmd));
    return true;
}

GtkFlowBox *flow_box_of(command_data *cmd) { return GTK_FLOW_BOX(cmd->obj); }

bool flow_box_select_child(command_data *cmd)
{
    // The position is checked before the mode, in the same order as the list box.
    GtkFlowBoxChild *child = item_at(cmd, flow_box_of(cmd), gtk_flow_box_get_child_at_index);
    if (child == nullptr ||
        !refuse_unless_selectable(gtk_flow_box_get_selection_mode(flow_box_of(cmd)), false))
        return false;
    gtk_flow_box_select_child(flow_box_of(cmd), child);
    return true;
}

bool flow_box_unselect_child(command_data *cmd)
{
    // As with list rows, unselecting a child checks only that the child exists.
    GtkFlowBoxChild *child = item_at(cmd, flow_box_of(cmd), gtk_flow_box_get_child_at_index);
    if (child == nullptr)
        return false;
    gtk_flow_box_unselect_child(flow_box_of(cmd), child);
    return true;
}

bool flow_box_select_all(command_data *cmd)
{
    // Every item can be selected only in multiple mode.
    if (!is_blank(cmd->data) ||
        !refuse_unless_selectable(gtk_flow_box_get_selection_mode(flow_box_of(cmd)), true))
        return false;
    gtk_flow_box_select_all(flow_box_of(cmd));
    return true;
}

bool flow_box_unselect_all(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_flow_box_unselect_all(flow_box_of(cmd));
    return true;
}

GtkIconView *icon_view_of(command_data *cmd) { return GTK_ICON_VIEW(cmd->obj); }

// A path of the icon view's model that names an item there.
GtkTreePath *item_path(command_data *cmd)
{
    char word[64];
    // The path text is read as one word of at most 63 characters, which is the buffer size less
    // its terminator.
    if (!scan_exact(cmd->data, "%63s %c", word))
        return nullptr;
    GtkTreeModel *model = gtk_icon_view_get_model(icon_view_of(cmd));
    GtkTreePath *path = path_from_text(word);
    GtkTreeIter iter;
    // The path has to name a row that exists in the current model; a view with no model refuses
    // every path.
    if (path != nullptr && model != nullptr && gtk_tree_model_get_iter(model, &iter, path))
        return path;
    // On failure the path is freed here, and the caller gets null. On success the caller owns the
    // path, and the callers' g_autoptr frees it.
    gtk_tree_path_free(path);
    refuse_because("there is no item at path %s", word);
    return nullptr;
}

bool icon_view_select_path(command_data *cmd)
{
    // Unlike the list and flow boxes, the icon view checks the mode before it parses the path.
    if (!refuse_unless_selectable(gtk_icon_view_get_selection_mode(icon_view_of(cmd)), false))
        return false;
    g_autoptr(GtkTreePath) path = item_path(cmd);
    if (path == nullptr)
        return false;
    gtk_icon_view_select_path(icon_view_of(cmd), path);
    return true;
}

bool icon_view_unselect_path(command_data *cmd)
{
    g_autoptr(GtkTreePath) path = item_path(cmd);
    if (path == nullptr)
        return false;
    gtk_icon_view_unselect_path(icon_view_of(cmd), path);
    return true;
}

bool icon_view_select_all(command_data *cmd)
{
    if (!is_blank(cmd->data) ||
        !refuse_unless_selectable(gtk_icon_view_get_selection_mode(icon_view_of(cmd)), true))
        return false;
    gtk_icon_view_select_all(icon_view_of(cmd));
    return true;
}

bool icon_view_unselect_all(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_icon_view_unselect_all(icon_view_of(cmd));
    return true;
}

// Each row pairs a word with a message type; the same table is searched by word when setting and
// by type when reporting.
struct message_type_name {
    const char *name;
    GtkMessageType type;
};

constexpr message_type_name message_types[] = {
    {"info", GTK_MESSAGE_INFO},         {"warning", GTK_MESSAGE_WARNING},
    {"question", GTK_MESSAGE_QUESTION}, {"error", GTK_MESSAGE_ERROR},
    {"other", GTK_MESSAGE_OTHER},
};

bool info_bar_set_message_type(command_data *cmd)
{
    char word[16];
    // The word is read into 15 characters at most. Any word that is not in the table gives false
    // and leaves the bar unchanged.
    if (!scan_exact(cmd->data, "%15s %c", word))
        return false;
    for (const message_type_name &row : message_types)
        if (streq(word, row.name)) {
            gtk_info_bar_set_message_type(GTK_INFO_BAR(cmd->obj), row.type);
            return true;
        }
    return false;
}

const char *message_type_word(GtkMessageType type)
{
    for (const message_type_name &row : message_types)
        if (row.type == type)
            return row.name;
    // A type that matches no row is reported as "other".
    return "other";
}

bool info_bar_set_revealed(command_data *cmd)
{
    unsigned value;
    if (!scan_truth(cmd->data, &value))
        return false;
    gtk_info_bar_set_revealed(GTK_INFO_BAR(cmd->obj), value);
    return true;
}

bool header_bar_set_title(command_data *cmd)
{
    // valid_text must accept the data before it is passed to the toolkit.
    if (!valid_text(cmd->data))
        return false;
    gtk_header_bar_set_title(GTK_HEADER_BAR(cmd->obj), cmd->data);
    return true;
}

bool header_bar_set_subtitle(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_header_bar_set_subtitle(GTK_HEADER_BAR(cmd->obj), cmd->data);
    return true;
}

bool message_dialog_set_text(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    // The message dialog's texts are set through their object properties, the same properties that
    // ask and save read.
    g_object_set(cmd->obj, "text", cmd->data, nullptr);
    return true;
}

bool message_dialog_set_secondary_text(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    g_object_set(cmd->obj, "secondary-text", cmd->data, nullptr);
    return true;
}

GtkAssistant *assistant_of(command_data *cmd) { return GTK_ASSISTANT(cmd->obj); }

GtkWidget *assistant_page(GtkAssistant *assistant, int page)
{
    // A negative index never reaches gtk_assistant_get_nth_page, where -1 would name the last
    // page. So "-1" is refused instead of being taken as the last page.
    return page >= 0 ? gtk_assistant_get_nth_page(assistant, page) : nullptr;
}

bool assistant_set_current_page(command_data *cmd)
{
    int position;
    if (!scan_exact(cmd->data, "%d %c", &position))
        return false;
    // The page is looked up only to refuse a position that names no page, before the assistant is
    // moved.
    if (assistant_page(assistant_of(cmd), position) == nullptr)
        return refuse_because("there is no page %d", position);
    gtk_assistant_set_current_page(assistant_of(cmd), position);
    return true;
}

bool assistant_set_page_complete(command_data *cmd)
{
    int position;
    unsigned complete;
    // The data is two numbers, such as "2 1". Any completion value above 1 gives false, so only 0
    // and 1 reach the assistant.
    if (!scan_exact(cmd->data, "%d %u %c", &position, &complete) || complete > 1)
        return false;
    GtkWidget *page = assistant_page(assistant_of(cmd), position);
    if (page == nullptr)
        return refuse_because("there is no page %d", position);
    gtk_assistant_set_page_complete(assistant_of(cmd), page, complete);
    return true;
}

}  // namespace

// The table is made public only as a span; code outside this file gets the records without the
// anonymous namespace's names.
const std::span<const class_row> palette_container_classes = classes;
