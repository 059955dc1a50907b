// Choice lists on any model, search entries and bars, tool, menu, model and
// link buttons, check and radio menu items, level bars, scale buttons and
// the old horizontal and vertical scales. Each speaks as its nearest
// relative among the older classes does: a choice as a text combo box, a
// state as a toggle button (the state is the tag), a value as a scale.
#include "widgets/families.h"

namespace {

// What the tables below name, in the order they name it.
bool choose_position(command_data *cmd);
bool set_search_mode(command_data *cmd);
bool set_tool_label(command_data *cmd);
bool set_tool_icon_name(command_data *cmd);
bool set_tool_active(command_data *cmd);
bool set_button_label(command_data *cmd);
bool set_button_active(command_data *cmd);
bool set_model_label(command_data *cmd);
bool set_link_uri(command_data *cmd);
bool set_item_active(command_data *cmd);
bool set_level(command_data *cmd);
bool set_level_range(command_data *cmd);
bool set_scale_button_value(command_data *cmd);
void send_choice(GtkComboBox *box, feedback_link *ar);
void force_choice(GtkWidget *widget, feedback_link *link);
void ask_choice(GObject *obj, FILE *out);
void save_choice(GObject *obj, const char *id, FILE *out);
void quiet_startup_search(GObject *entry);
void send_search_text(GtkEntry *entry, feedback_link *ar);
void ask_entry_text(GObject *obj, FILE *out);
void save_entry_text(GObject *obj, const char *id, FILE *out);
void send_search_mode(GObject *bar, GParamSpec *, feedback_link *ar);
void force_search_mode(GtkWidget *widget, feedback_link *link);
void ask_search_mode(GObject *obj, FILE *out);
void save_search_mode(GObject *obj, const char *id, FILE *out);
void force_tool_click(GtkWidget *widget, feedback_link *);
void save_tool_button(GObject *obj, const char *id, FILE *out);
void send_tool_state(GtkToggleToolButton *button, feedback_link *ar);
void ask_tool_state(GObject *obj, FILE *out);
void save_toggle_tool_button(GObject *obj, const char *id, FILE *out);
void ask_button_state(GObject *obj, FILE *out);
void save_button_state(GObject *obj, const char *id, FILE *out);
void save_model_label(GObject *obj, const char *id, FILE *out);
void save_link(GObject *obj, const char *id, FILE *out);
void wire_check_menu_item(GObject *item, info *wiring);
void ask_item_state(GObject *obj, FILE *out);
void save_item_state(GObject *obj, const char *id, FILE *out);
void ask_level(GObject *obj, FILE *out);
void save_level(GObject *obj, const char *id, FILE *out);
void send_scale_button_value(GtkScaleButton *button, gdouble, feedback_link *ar);
void force_scale_button_value(GtkWidget *widget, feedback_link *link);
void ask_scale_button_value(GObject *obj, FILE *out);
void save_scale_button_value(GObject *obj, const char *id, FILE *out);
void ask_scale_value(GObject *obj, FILE *out);
void save_scale_value(GObject *obj, const char *id, FILE *out);

// Each class's actions, in the order they are tried.
constexpr action_row combo_box_actions[] = {
    {.action = "set_active", .run = choose_position, .form = "POSITION (-1 for none)"},
};

constexpr action_row search_bar_actions[] = {
    {.action = "set_search_mode", .run = set_search_mode, .form = "0|1"},
};

constexpr action_row tool_button_actions[] = {
    {.action = "set_label", .run = set_tool_label, .form = "TEXT"},
    {.action = "set_icon_name", .run = set_tool_icon_name, .form = "ICON-NAME"},
};

constexpr action_row toggle_tool_button_actions[] = {
    {.action = "set_label", .run = set_tool_label, .form = "TEXT"},
    {.action = "set_icon_name", .run = set_tool_icon_name, .form = "ICON-NAME"},
    {.action = "set_active", .run = set_tool_active, .form = "0|1"},
};

constexpr action_row menu_button_actions[] = {
    {.action = "set_label", .run = set_button_label, .form = "TEXT"},
    {.action = "set_active", .run = set_button_active, .form = "0|1"},
};

constexpr action_row model_button_actions[] = {
    {.action = "set_label", .run = set_model_label, .form = "TEXT"},
};

constexpr action_row link_button_actions[] = {
    {.action = "set_label", .run = set_button_label, .form = "TEXT"},
    {.action = "set_uri", .run = set_link_uri, .form = "URI"},
};

constexpr action_row check_menu_item_actions[] = {
    {.action = "set_active", .run = set_item_active, .form = "0|1"},
};

constexpr action_row level_bar_actions[] = {
    {.action = "set_value", .run = set_level, .form = "NUMBER"},
    {.action = "set_range", .run = set_level_range, .form = "MIN MAX"},
};

constexpr action_row scale_button_actions[] = {
    {.action = "set_value", .run = set_scale_button_value, .form = "NUMBER"},
};

// The deprecated classes that real interface files still use.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
GType hscale_type() { return gtk_hscale_get_type(); }
GType vscale_type() { return gtk_vscale_get_type(); }
GType image_menu_item_type() { return gtk_image_menu_item_get_type(); }
G_GNUC_END_IGNORE_DEPRECATIONS

const class_row classes[] = {
    {.type = gtk_combo_box_get_type, .actions = combo_box_actions,
     .links = {{"changed", G_CALLBACK(send_choice), "active"}},
     .force_tag = "active", .force = force_choice, .ask = ask_choice, .save = save_choice},
    {.type = gtk_search_entry_get_type, .actions = entry_commands, .prepare = quiet_startup_search,
     .links = {{"changed", G_CALLBACK(send_entry_text), "text"},
               {"search-changed", G_CALLBACK(send_search_text), "search"},
               {"stop-search", G_CALLBACK(send_tag_only), "stop_search"}},
     .ask = ask_entry_text, .save = save_entry_text},
    {.type = gtk_search_bar_get_type, .actions = search_bar_actions,
     .links = {{"notify::search-mode-enabled", G_CALLBACK(send_search_mode), ""}},
     .force = force_search_mode, .ask = ask_search_mode, .save = save_search_mode},
    {.type = gtk_tool_button_get_type, .actions = tool_button_actions,
     .links = {{"clicked", G_CALLBACK(send_tag_only), "clicked"}},
     .force = force_tool_click, .save = save_tool_button},
    {.type = gtk_toggle_tool_button_get_type, .actions = toggle_tool_button_actions,
     .links = {{"toggled", G_CALLBACK(send_tool_state), ""}},
     .force = force_tool_click, .ask = ask_tool_state, .save = save_toggle_tool_button},
    {.type = gtk_radio_tool_button_get_type, .actions = toggle_tool_button_actions,
     .links = {{"toggled", G_CALLBACK(send_tool_state), ""}},
     .force = force_tool_click, .ask = ask_tool_state, .save = save_toggle_tool_button},
    {.type = gtk_menu_tool_button_get_type, .actions = tool_button_actions,
     .links = {{"clicked", G_CALLBACK(send_tag_only), "clicked"}},
     .force = force_tool_click, .save = save_tool_button},
    {.type = gtk_menu_button_get_type, .actions = menu_button_actions,
     .links = {{"toggled", G_CALLBACK(send_toggle_state), ""}},
     .ask = ask_button_state, .save = save_button_state},
    {.type = gtk_model_button_get_type, .actions = model_button_actions,
     .links = {{"clicked", G_CALLBACK(send_tag_only), "clicked"}}, .save = save_model_label},
    {.type = gtk_link_button_get_type, .actions = link_button_actions,
     .links = {{"clicked", G_CALLBACK(send_tag_only), "clicked"}}, .save = save_link},
    {.type = gtk_check_menu_item_get_type, .actions = check_menu_item_actions,
     .wire = wire_check_menu_item, .ask = ask_item_state, .save = save_item_state},
    {.type = gtk_radio_menu_item_get_type, .actions = check_menu_item_actions,
     .wire = wire_check_menu_item, .ask = ask_item_state, .save = save_item_state},
    {.type = image_menu_item_type},  // as a menu item: the actions of every widget
    {.type = gtk_level_bar_get_type, .actions = level_bar_actions, .ask = ask_level,
     .save = save_level},
    {.type = gtk_scale_button_get_type, .actions = scale_button_actions,
     .links = {{"value-changed", G_CALLBACK(send_scale_button_value), "value"}},
     .force_tag = "value", .force = force_scale_button_value, .ask = ask_scale_button_value,
     .save = save_scale_button_value},
    {.type = gtk_volume_button_get_type, .actions = scale_button_actions,
     .links = {{"value-changed", G_CALLBACK(send_scale_button_value), "value"}},
     .force_tag = "value", .force = force_scale_button_value, .ask = ask_scale_button_value,
     .save = save_scale_button_value},
    {.type = hscale_type, .actions = scale_commands,
     .links = {{"value-changed", G_CALLBACK(send_range_value), "value"}},
     .ask = ask_scale_value, .save = save_scale_value},
    {.type = vscale_type, .actions = scale_commands,
     .links = {{"value-changed", G_CALLBACK(send_range_value), "value"}},
     .ask = ask_scale_value, .save = save_scale_value},
};

}  // namespace

const std::span<const class_row> palette_choice_classes = classes;

namespace {

// Feedback callbacks.

// The text a choice shows: the entry's, or the chosen row's in the model's
// text column, the entry's column where one is set, else the first column
// of strings; empty where the model has none.
int text_column(GtkComboBox *box, GtkTreeModel *model)
{
    int columns = gtk_tree_model_get_n_columns(model);
    int column = gtk_combo_box_get_entry_text_column(box);
    if (column >= 0 && column < columns &&
        gtk_tree_model_get_column_type(model, column) == G_TYPE_STRING)
        return column;
    for (column = 0; column < columns; ++column)
        if (gtk_tree_model_get_column_type(model, column) == G_TYPE_STRING)
            return column;
    return -1;
}

std::string chosen_text(GtkComboBox *box)
{
    if (gtk_combo_box_get_has_entry(box)) {
        GtkWidget *entry = gtk_bin_get_child(GTK_BIN(box));
        return GTK_IS_ENTRY(entry) ? gtk_entry_get_text(GTK_ENTRY(entry)) : "";
    }
    GtkTreeModel *model = gtk_combo_box_get_model(box);
    GtkTreeIter iter;
    int column = model ? text_column(box, model) : -1;
    if (column < 0 || !gtk_combo_box_get_active_iter(box, &iter))
        return "";
    g_autofree gchar *text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    return text ? text : "";
}

// The position of the choice (-1 for none) and its text, as a text combo
// box writes them.
void send_choice(GtkComboBox *box, feedback_link *ar)
{
    char position[32];
    snprintf(position, sizeof position, "%d ", gtk_combo_box_get_active(box));
    send_feedback(ar->out, G_OBJECT(box), ar->tag, position, chosen_text(box).c_str());
}

// A text that the description gives a search entry starts its delayed
// search before the main loop runs: that search is nobody's action, and is
// not told, unless the text changes first.
void forget_startup_search(GObject *entry, gpointer)
{
    g_object_set_data(entry, "startup_search", nullptr);
}

void quiet_startup_search(GObject *entry)
{
    if (gtk_entry_get_text(GTK_ENTRY(entry))[0] == '\0')
        return;
    g_object_set_data(entry, "startup_search", entry);
    g_signal_connect(entry, "changed", G_CALLBACK(forget_startup_search), nullptr);
}

void send_search_text(GtkEntry *entry, feedback_link *ar)
{
    if (g_object_get_data(G_OBJECT(entry), "startup_search") != nullptr) {
        forget_startup_search(G_OBJECT(entry), nullptr);
        return;
    }
    send_feedback(ar->out, G_OBJECT(entry), ar->tag, gtk_entry_get_text(entry));
}

// For everything that is on or off, the state itself is the tag.
void send_state(FILE *out, GObject *obj, bool on)
{
    send_feedback(out, obj, on ? "1" : "0");
}

void send_search_mode(GObject *bar, GParamSpec *, feedback_link *ar)
{
    send_state(ar->out, bar, gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(bar)));
}

void send_tool_state(GtkToggleToolButton *button, feedback_link *ar)
{
    send_state(ar->out, G_OBJECT(button), gtk_toggle_tool_button_get_active(button));
}

void send_item_state(GtkCheckMenuItem *item, feedback_link *ar)
{
    send_state(ar->out, G_OBJECT(item), gtk_check_menu_item_get_active(item));
}

void send_scale_button_value(GtkScaleButton *button, gdouble, feedback_link *ar)
{
    c_numeric_scope c_locale;
    char value[256];
    snprintf(value, sizeof value, "%f", gtk_scale_button_get_value(button));
    send_feedback(ar->out, G_OBJECT(button), ar->tag, value);
}

// A check menu item writes its new state before the "active" line of every
// menu item: the toolkit flips it before the item's activation reaches
// anyone.
void wire_check_menu_item(GObject *item, info *wiring)
{
    wire_menu_item(item, wiring);
    connect_tagged(item, "toggled", G_CALLBACK(send_item_state), "", wiring->out);
}

// Actions.

// A combo box with an entry copies the chosen row's text into the entry;
// the toolkit would only complain about a row without text and leave the
// entry as it was.
bool entry_can_show(GtkComboBox *box, GtkTreeModel *model, int position)
{
    int column = gtk_combo_box_get_entry_text_column(box);
    GtkTreeIter iter;
    if (!gtk_combo_box_get_has_entry(box) || column < 0 ||
        !gtk_tree_model_iter_nth_child(model, &iter, nullptr, position))
        return true;
    g_autofree gchar *text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    return text != nullptr;
}

bool choose_position(command_data *cmd)
{
    int position;
    if (!scan_exact(cmd->data, "%d %c", &position))
        return false;
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(cmd->obj));
    int items = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    // The toolkit would take a position past the end as no choice, silently.
    if (position < -1 || position >= items)
        return refuse_because("there is no item %d of %d", position, items);
    // Without a model there is no choice to clear, and the toolkit would
    // complain about the missing model.
    if (model == nullptr)
        return true;
    if (position >= 0 && !entry_can_show(GTK_COMBO_BOX(cmd->obj), model, position))
        return refuse_because("item %d has no text for the entry", position);
    gtk_combo_box_set_active(GTK_COMBO_BOX(cmd->obj), position);
    return true;
}

bool set_search_mode(command_data *cmd)
{
    unsigned on;
    if (!scan_truth(cmd->data, &on))
        return false;
    gtk_search_bar_set_search_mode(GTK_SEARCH_BAR(cmd->obj), on);
    return true;
}

bool set_tool_label(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_tool_button_set_label(GTK_TOOL_BUTTON(cmd->obj), cmd->data);
    return true;
}

bool set_tool_icon_name(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(cmd->obj), cmd->data);
    return true;
}

bool set_tool_active(command_data *cmd)
{
    unsigned on;
    if (!scan_truth(cmd->data, &on))
        return false;
    gtk_toggle_tool_button_set_active(GTK_TOGGLE_TOOL_BUTTON(cmd->obj), on);
    return true;
}

bool set_button_label(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_button_set_label(GTK_BUTTON(cmd->obj), cmd->data);
    return true;
}

bool set_button_active(command_data *cmd)
{
    unsigned on;
    if (!scan_truth(cmd->data, &on))
        return false;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(cmd->obj), on);
    return true;
}

// A model button's label is its "text".
bool set_model_label(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    g_object_set(cmd->obj, "text", cmd->data, nullptr);
    return true;
}

bool set_link_uri(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_link_button_set_uri(GTK_LINK_BUTTON(cmd->obj), cmd->data);
    return true;
}

bool set_item_active(command_data *cmd)
{
    unsigned on;
    if (!scan_truth(cmd->data, &on))
        return false;
    gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(cmd->obj), on);
    return true;
}

// A level bar shows its value within its bounds.
bool set_level(command_data *cmd)
{
    double value;
    if (!scan_finite(cmd->data, "%lf %c", &value))
        return false;
    gtk_level_bar_set_value(GTK_LEVEL_BAR(cmd->obj), value);
    return true;
}

// The toolkit would clamp the value into the new bounds one bound at a
// time, so a reversed pair would leave both bounds equal without a word.
bool set_level_range(command_data *cmd)
{
    double min, max;
    if (!scan_finite(cmd->data, "%lf %lf %c", &min, &max) || min > max)
        return false;
    if (min < 0)
        return refuse_because("a level bar's bounds are 0 or above");
    GtkLevelBar *bar = GTK_LEVEL_BAR(cmd->obj);
    if (min > gtk_level_bar_get_max_value(bar)) {
        gtk_level_bar_set_max_value(bar, max);
        gtk_level_bar_set_min_value(bar, min);
    } else {
        gtk_level_bar_set_min_value(bar, min);
        gtk_level_bar_set_max_value(bar, max);
    }
    return true;
}

bool set_scale_button_value(command_data *cmd)
{
    double value;
    if (!scan_finite(cmd->data, "%lf %c", &value))
        return false;
    gtk_scale_button_set_value(GTK_SCALE_BUTTON(cmd->obj), value);
    return true;
}

// What "force" writes where a person's operation has no activation signal.

void force_choice(GtkWidget *widget, feedback_link *link)
{
    send_choice(GTK_COMBO_BOX(widget), link);
}

void force_search_mode(GtkWidget *widget, feedback_link *link)
{
    send_search_mode(G_OBJECT(widget), nullptr, link);
}

// A tool button is clicked as its inner button is, so a toggle or radio
// tool button flips by its group's rules; a menu tool button's inner
// button sits in a box, so its own click is given instead.
void force_tool_click(GtkWidget *widget, feedback_link *)
{
    GtkWidget *inner = gtk_bin_get_child(GTK_BIN(widget));
    if (GTK_IS_BUTTON(inner))
        gtk_button_clicked(GTK_BUTTON(inner));
    else
        g_signal_emit_by_name(widget, "clicked");
}

void force_scale_button_value(GtkWidget *widget, feedback_link *link)
{
    send_scale_button_value(GTK_SCALE_BUTTON(widget), 0, link);
}

// The state on request, as the feedback writes it, and as commands.

void write_command(FILE *out, const char *id, const char *action, const char *data)
{
    fprintf(out, "%s:%s ", id, action);
    fputs_escaped(data, out);
    fputc('\n', out);
}

void write_number_command(FILE *out, const char *id, const char *action, double value)
{
    c_numeric_scope c_locale;
    fprintf(out, "%s:%s %f\n", id, action, value);
}

void ask_choice(GObject *obj, FILE *out)
{
    feedback_link link = {.out = out, .tag = "active"};
    send_choice(GTK_COMBO_BOX(obj), &link);
}

void save_choice(GObject *obj, const char *id, FILE *out)
{
    fprintf(out, "%s:set_active %d\n", id, gtk_combo_box_get_active(GTK_COMBO_BOX(obj)));
}

void ask_entry_text(GObject *obj, FILE *out)
{
    send_feedback(out, obj, "text", gtk_entry_get_text(GTK_ENTRY(obj)));
}

void save_entry_text(GObject *obj, const char *id, FILE *out)
{
    write_command(out, id, "set_text", gtk_entry_get_text(GTK_ENTRY(obj)));
}

void ask_search_mode(GObject *obj, FILE *out)
{
    send_state(out, obj, gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(obj)));
}

void save_search_mode(GObject *obj, const char *id, FILE *out)
{
    fprintf(out, "%s:set_search_mode %d\n", id,
            gtk_search_bar_get_search_mode(GTK_SEARCH_BAR(obj)) ? 1 : 0);
}

void save_tool_button(GObject *obj, const char *id, FILE *out)
{
    GtkToolButton *button = GTK_TOOL_BUTTON(obj);
    if (const char *label = gtk_tool_button_get_label(button))
        write_command(out, id, "set_label", label);
    if (const char *icon = gtk_tool_button_get_icon_name(button))
        write_command(out, id, "set_icon_name", icon);
}

void ask_tool_state(GObject *obj, FILE *out)
{
    send_state(out, obj, gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(obj)));
}

void save_toggle_tool_button(GObject *obj, const char *id, FILE *out)
{
    save_tool_button(obj, id, out);
    fprintf(out, "%s:set_active %d\n", id,
            gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(obj)) ? 1 : 0);
}

void ask_button_state(GObject *obj, FILE *out)
{
    send_state(out, obj, gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(obj)));
}

void save_button_state(GObject *obj, const char *id, FILE *out)
{
    fprintf(out, "%s:set_active %d\n", id,
            gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(obj)) ? 1 : 0);
}

void save_model_label(GObject *obj, const char *id, FILE *out)
{
    g_autofree gchar *text = nullptr;
    g_object_get(obj, "text", &text, nullptr);
    if (text != nullptr)
        write_command(out, id, "set_label", text);
}

void save_link(GObject *obj, const char *id, FILE *out)
{
    if (const char *label = gtk_button_get_label(GTK_BUTTON(obj)))
        write_command(out, id, "set_label", label);
    write_command(out, id, "set_uri", gtk_link_button_get_uri(GTK_LINK_BUTTON(obj)));
}

void ask_item_state(GObject *obj, FILE *out)
{
    send_state(out, obj, gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(obj)));
}

void save_item_state(GObject *obj, const char *id, FILE *out)
{
    fprintf(out, "%s:set_active %d\n", id,
            gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(obj)) ? 1 : 0);
}

// A level bar writes no feedback: asked, it tells the value it shows.
void ask_level(GObject *obj, FILE *out)
{
    c_numeric_scope c_locale;
    char value[256];
    snprintf(value, sizeof value, "%f", gtk_level_bar_get_value(GTK_LEVEL_BAR(obj)));
    send_feedback(out, obj, "value", value);
}

void save_level(GObject *obj, const char *id, FILE *out)
{
    GtkLevelBar *bar = GTK_LEVEL_BAR(obj);
    c_numeric_scope c_locale;
    fprintf(out, "%s:set_range %f %f\n", id, gtk_level_bar_get_min_value(bar),
            gtk_level_bar_get_max_value(bar));
    fprintf(out, "%s:set_value %f\n", id, gtk_level_bar_get_value(bar));
}

void ask_scale_button_value(GObject *obj, FILE *out)
{
    feedback_link link = {.out = out, .tag = "value"};
    send_scale_button_value(GTK_SCALE_BUTTON(obj), 0, &link);
}

void save_scale_button_value(GObject *obj, const char *id, FILE *out)
{
    write_number_command(out, id, "set_value", gtk_scale_button_get_value(GTK_SCALE_BUTTON(obj)));
}

void ask_scale_value(GObject *obj, FILE *out)
{
    feedback_link link = {.out = out, .tag = "value"};
    send_range_value(GTK_RANGE(obj), &link);
}

void save_scale_value(GObject *obj, const char *id, FILE *out)
{
    write_number_command(out, id, "set_value", gtk_range_get_value(GTK_RANGE(obj)));
}

}  // namespace
