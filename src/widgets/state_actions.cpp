// "ask" and "save FILE", which every widget knows: the state that a
// script may have lost track of, told on request, and a widget with all
// it holds written as the commands that bring it back.
#include "widgets/state.h"
#include "feedback/feedback.h"
#include "widgets/class_row.h"

#include <gtk/gtkx.h>
#include <cstdlib>
#include <cstring>
#include <vector>

ask_fn ask_function(GType type)
{
    const class_row *row =
        nearest_class_row(type, [](const class_row &row, bool) { return row.ask != nullptr; });
    return row != nullptr ? row->ask : nullptr;
}

save_fn save_function(GType type)
{
    const class_row *own = exact_class_row(type);
    if (own != nullptr && own->save != nullptr)
        return own->save;
    // A widget that tells only whether it is shown and sensitive saves that.
    return ask_function(type) == nullptr && g_type_is_a(type, GTK_TYPE_WIDGET) ? save_widget
                                                                              : nullptr;
}

void write_command(FILE *out, const char *id, const char *action,
                   std::initializer_list<const char *> parts)
{
    fputs(id, out);
    fputc(':', out);
    fputs(action, out);
    fputc(' ', out);
    for (const char *part : parts) {
        if (part == nullptr)
            break;
        fputs_escaped(part, out);
    }
    fputc('\n', out);
}

std::string exact_number(double value)
{
    c_numeric_scope c_numbers;
    char buf[64];
    for (int digits = 15; digits <= 17; digits++) {
        snprintf(buf, sizeof buf, "%.*g", digits, value);
        if (strtod(buf, nullptr) == value)
            break;
    }
    return buf;
}

bool savable_id(const char *id)
{
    if (id == nullptr || *id == '\0' || g_str_has_prefix(id, "___object_"))
        return false;
    for (const char *p = id; *p != '\0'; p++)
        if (!g_ascii_isalnum(*p) && *p != '_' && *p != '-')
            return false;
    return true;
}

namespace {

struct save_walk {
    FILE *out;
    // Only what the UI description holds: a widget's own inner parts carry
    // names of their template, which may equal ids of the description.
    GtkBuilder *builder;
    // Active members of radio groups: one of them set active turns the
    // others off, so they come after every "set_active 0".
    std::vector<GObject *> last;
};

bool active_in_radio_group(GObject *obj)
{
    if (GTK_IS_RADIO_BUTTON(obj))
        return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(obj));
    if (GTK_IS_RADIO_MENU_ITEM(obj))
        return gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(obj));
    if (GTK_IS_RADIO_TOOL_BUTTON(obj))
        return gtk_toggle_tool_button_get_active(GTK_TOGGLE_TOOL_BUTTON(obj));
    return false;
}

void save_own(GObject *obj, const save_walk &walk)
{
    const char *id = widget_name(obj);
    if (!savable_id(id) || gtk_builder_get_object(walk.builder, id) != obj)
        return;
    if (save_fn save = save_function(G_OBJECT_TYPE(obj)))
        save(obj, id, walk.out);
}

void save_subtree(GtkWidget *widget, save_walk &walk);

void save_child(GtkWidget *child, gpointer data)
{
    save_subtree(child, *static_cast<save_walk *>(data));
}

// What a widget holds without being its container: a menu item's submenu,
// a menu button's menu or popover.
void save_attached(GtkWidget *widget, save_walk &walk)
{
    if (GTK_IS_MENU_ITEM(widget)) {
        if (GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
            save_subtree(submenu, walk);
    } else if (GTK_IS_MENU_BUTTON(widget)) {
        GtkMenuButton *button = GTK_MENU_BUTTON(widget);
        if (GtkMenu *menu = gtk_menu_button_get_popup(button))
            save_subtree(GTK_WIDGET(menu), walk);
        if (GtkPopover *popover = gtk_menu_button_get_popover(button))
            save_subtree(GTK_WIDGET(popover), walk);
    }
}

void save_subtree(GtkWidget *widget, save_walk &walk)
{
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), save_child, &walk);
    save_attached(widget, walk);
    GObject *obj = G_OBJECT(widget);
    if (active_in_radio_group(obj))
        walk.last.push_back(obj);
    else
        save_own(obj, walk);
}

}  // namespace

void write_saved_state(GObject *obj, GtkBuilder *builder, FILE *out)
{
    save_walk walk = {.out = out, .builder = builder, .last = {}};
    save_subtree(GTK_WIDGET(obj), walk);
    for (GObject *active : walk.last)
        save_own(active, walk);
}

bool generic_ask(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    ask_fn ask = ask_function(G_OBJECT_TYPE(cmd->obj));
    (ask != nullptr ? ask : ask_widget)(cmd->obj, cmd->info->out);
    return true;
}

// Complete or not at all: a save that fails keeps the old file.
bool generic_save(command_data *cmd)
{
    // A class's own "save" that failed has said why; a second try would
    // write another form into the same place.
    if (refusal_in_hand != nullptr && refusal_in_hand->reason != nullptr)
        return false;
    saved_file file(cmd->data);
    if (file.stream == nullptr)
        return refuse_unopened(file);
    write_saved_state(cmd->obj, cmd->info->builder, file.stream);
    if (!commit_saved_file(file))
        return refuse_unwritten(file);
    return true;
}
