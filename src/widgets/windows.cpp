// Top-level windows and dialogs, and file chooser dialogs, which take the
// window actions after their own.
#include "widgets/families.h"
#include "feedback/container_feedback.h"

namespace {

// Each class's actions, in the order they are tried.
bool window_resize(command_data *cmd);
bool window_resize_to_default(command_data *cmd);
bool window_set_close_request(command_data *cmd);
bool chooser_set_filename(command_data *cmd);
bool chooser_set_current_name(command_data *cmd);

constexpr action_row window_actions[] = {
    {.action = "set_title", .run = setter<gtk_window_set_title, read_text>, .form = "TEXT"},
    {.action = "fullscreen", .run = setter<gtk_window_fullscreen, is_blank>, .form = ""},
    {.action = "unfullscreen", .run = setter<gtk_window_unfullscreen, is_blank>, .form = ""},
    {.action = "resize", .run = window_resize, .form = "WIDTH HEIGHT (each 1 to 16384)"},
    {.action = "resize", .run = window_resize_to_default, .form = ""},
    {.action = "move", .run = setter<gtk_window_move, read_two_ints>, .form = "X Y"},
    {.action = "set_close_request", .run = window_set_close_request, .form = "0|1"},
};

constexpr action_row file_chooser_actions[] = {
    {.action = "set_filename", .run = chooser_set_filename, .form = "FILE"},
    {.action = "set_current_name", .run = chooser_set_current_name, .form = "NAME"},
};

GtkWindow *window_of(command_data *cmd) { return GTK_WINDOW(cmd->obj); }

// The toolkit ignores a size below 1 with a warning of its own, so such a
// size is refused here with the usual complaint.
constexpr int max_window_size = max_widget_size;

bool window_resize(command_data *cmd)
{
    int width, height;
    if (!scan_exact(cmd->data, "%d %d %c", &width, &height) || width < 1 || height < 1 ||
        width > max_window_size || height > max_window_size)
        return false;
    gtk_window_resize(window_of(cmd), width, height);
    return true;
}

// Back to the default size; a dimension without a default keeps its
// current extent.
bool window_resize_to_default(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    int width, height, current_width, current_height;
    gtk_window_get_default_size(window_of(cmd), &width, &height);
    gtk_window_get_size(window_of(cmd), &current_width, &current_height);
    gtk_window_resize(window_of(cmd), width > 0 ? width : current_width,
                      height > 0 ? height : current_height);
    return true;
}

bool window_set_close_request(command_data *cmd)
{
    unsigned asks;
    if (!scan_truth(cmd->data, &asks))
        return false;
    set_close_request(cmd->obj, asks);
    return true;
}

bool chooser_set_filename(command_data *cmd)
{
    if (!chooser_takes(GTK_FILE_CHOOSER(cmd->obj), cmd->data))
        return false;
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(cmd->obj), cmd->data);
    return true;
}

// Only a chooser that saves or makes a folder has a name field to fill.
bool chooser_set_current_name(command_data *cmd)
{
    GtkFileChooserAction action = gtk_file_chooser_get_action(GTK_FILE_CHOOSER(cmd->obj));
    if (action != GTK_FILE_CHOOSER_ACTION_SAVE && action != GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER)
        return refuse_because("only a chooser that saves or creates a folder takes a name");
    if (!valid_text(cmd->data))
        return false;
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(cmd->obj), cmd->data);
    return true;
}

// A file chooser dialog takes the window actions after its own.
constexpr auto file_chooser_dialog_actions = joined(file_chooser_actions, window_actions);

// Every window is wired as one: the "closed" line, and what closing does.
// A dialog of any class that no record names takes no window actions.
const class_row classes[] = {
    {.type = gtk_file_chooser_dialog_get_type, .actions = file_chooser_dialog_actions,
     .ask = ask_file_chooser_dialog, .save = save_file_chooser},
    {.type = gtk_window_get_type, .test = class_test::is_a, .actions = window_actions,
     .wire = wire_window, .ask = ask_window, .save = save_window},
    {.type = gtk_dialog_get_type, .actions = window_actions, .ask = ask_window, .save = save_window},
};

}  // namespace

const std::span<const class_row> window_classes = classes;
const std::span<const action_row> window_commands = window_actions;
const std::span<const action_row> file_chooser_commands = file_chooser_actions;
