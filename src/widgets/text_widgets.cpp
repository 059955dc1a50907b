// Widgets whose commands set a text: combo boxes with a text list, labels,
// images, plain buttons, menu items and one-line entries.
#include "widgets/families.h"

#include <sys/stat.h>

namespace {

// Each class's actions, in the order they are tried.
bool combo_remove(command_data *cmd);
bool combo_insert(command_data *cmd);
bool combo_set_active(command_data *cmd);
bool combo_remove_all(command_data *cmd);
bool image_set_from_file(command_data *cmd);
bool image_set_from_icon_name(command_data *cmd);

constexpr action_row combo_box_text_actions[] = {
    {.action = "prepend_text",
     .run = setter<gtk_combo_box_text_prepend_text, read_text>, .form = "TEXT"},
    {.action = "append_text",
     .run = setter<gtk_combo_box_text_append_text, read_text>, .form = "TEXT"},
    {.action = "remove", .run = combo_remove, .form = "POSITION"},
    {.action = "insert_text", .run = combo_insert, .form = "POSITION TEXT"},
    {.action = "set_active", .run = combo_set_active, .form = "INDEX (-1 for none)"},
    {.action = "remove_all", .run = combo_remove_all, .form = ""},
};

constexpr action_row label_actions[] = {
    {.action = "set_text", .run = setter<gtk_label_set_text, read_text>, .form = "TEXT"},
};

constexpr action_row image_actions[] = {
    {.action = "set_from_file", .run = image_set_from_file, .form = "FILE"},
    {.action = "set_from_icon_name", .run = image_set_from_icon_name, .form = "ICON-NAME"},
};

constexpr action_row button_actions[] = {
    {.action = "set_label", .run = setter<gtk_button_set_label, read_text>, .form = "TEXT"},
};

constexpr action_row entry_actions[] = {
    {.action = "set_text", .run = setter<gtk_entry_set_text, read_text>, .form = "TEXT"},
    {.action = "set_placeholder_text",
     .run = setter<gtk_entry_set_placeholder_text, read_text>, .form = "TEXT"},
};

GtkComboBoxText *combo(command_data *cmd) { return GTK_COMBO_BOX_TEXT(cmd->obj); }

// The toolkit tells of a change whenever a row goes while nothing is
// chosen, although the choice stays none; that telling is kept quiet.
void remove_unchosen_quietly(GtkComboBoxText *box, int position)
{
    bool unchosen = gtk_combo_box_get_active(GTK_COMBO_BOX(box)) < 0;
    if (unchosen)
        g_object_set_data(G_OBJECT(box), "unchanged", GINT_TO_POINTER(1));
    gtk_combo_box_text_remove(box, position);
    if (unchosen)
        g_object_set_data(G_OBJECT(box), "unchanged", nullptr);
}

bool combo_remove(command_data *cmd)
{
    int position;
    if (!scan_exact(cmd->data, "%d %c", &position))
        return false;
    // No item lives at a negative position: nothing to remove, as beyond the end.
    if (position >= 0)
        remove_unchosen_quietly(combo(cmd), position);
    return true;
}

// The text starts after the number and the blanks that follow it.
bool combo_insert(command_data *cmd)
{
    int position;
    const char *text;
    if (!scan_head(cmd->data, "%d %n", &text, &position) || !valid_text(cmd->data))
        return false;
    gtk_combo_box_text_insert_text(combo(cmd), position, text);
    return true;
}

// An item that exists, or -1 for no choice; the toolkit would take an
// index past the end for -1 without a word.
bool combo_set_active(command_data *cmd)
{
    int index;
    if (!scan_exact(cmd->data, "%d %c", &index))
        return false;
    GtkTreeModel *model = gtk_combo_box_get_model(GTK_COMBO_BOX(cmd->obj));
    int items = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    if (index < -1 || index >= items)
        return false;
    gtk_combo_box_set_active(GTK_COMBO_BOX(cmd->obj), index);
    return true;
}

// Before a saved list of items is added again.
bool combo_remove_all(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_combo_box_text_remove_all(combo(cmd));
    return true;
}

// The image is read whole on the GUI thread: a FIFO or a device such as
// /dev/zero would never end, so only regular files are read. A name
// nothing answers to shows the missing-image icon, as the toolkit does.
bool image_set_from_file(command_data *cmd)
{
    struct stat st;
    if (stat(cmd->data, &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return refuse_because("not a regular file");
    gtk_image_set_from_file(GTK_IMAGE(cmd->obj), cmd->data);
    return true;
}

bool image_set_from_icon_name(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    GtkIconSize size = GTK_ICON_SIZE_INVALID;
    gtk_image_get_icon_name(GTK_IMAGE(cmd->obj), nullptr, &size);
    gtk_image_set_from_icon_name(GTK_IMAGE(cmd->obj), cmd->data, size);
    return true;
}

// The combo box's choice, an entry's text: what a person changes there
// is written on "force" too.
void force_combo_choice(GtkWidget *w, feedback_link *link)
{
    send_combo_choice(GTK_COMBO_BOX(w), link);
}

void force_entry_text(GtkWidget *w, feedback_link *link)
{
    send_entry_text(GTK_ENTRY(w), link);
}

const class_row classes[] = {
    {.type = gtk_combo_box_text_get_type, .actions = combo_box_text_actions,
     .links = {{"changed", G_CALLBACK(send_combo_choice), "active"}},
     .force_tag = "active", .force = force_combo_choice,
     .ask = ask_combo_box_text, .save = save_combo_box_text},
    {.type = gtk_label_get_type, .actions = label_actions, .ask = ask_label, .save = save_label},
    {.type = gtk_image_get_type, .actions = image_actions, .ask = ask_image, .save = save_image},
    {.type = gtk_button_get_type, .actions = button_actions, .wire = wire_button,
     .ask = ask_button, .save = save_button},
    // A menu item has no actions of its own; every kind of menu item is
    // wired as one.
    {.type = gtk_menu_item_get_type, .test = class_test::is_a, .wire = wire_menu_item,
     .ask = ask_menu_item},
    {.type = gtk_entry_get_type, .actions = entry_actions,
     .links = {{"changed", G_CALLBACK(send_entry_text), "text"}},
     .force_tag = "text", .force = force_entry_text, .ask = ask_entry, .save = save_entry},
};

}  // namespace

const std::span<const class_row> text_widget_classes = classes;
const std::span<const action_row> entry_commands = entry_actions;
