// Buttons that open a chooser: file, colour and font buttons.
#include "widgets/families.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Each class's actions, in the order they are tried.
bool file_button_set_filename(command_data *cmd);
bool color_button_set_color(command_data *cmd);
bool font_button_set_font_name(command_data *cmd);

constexpr action_row file_chooser_button_actions[] = {
    {.action = "set_filename", .run = file_button_set_filename, .form = "FILE"},
};

constexpr action_row color_button_actions[] = {
    {.action = "set_color", .run = color_button_set_color, .form = "COLOR"},
};

constexpr action_row font_button_actions[] = {
    {.action = "set_font_name", .run = font_button_set_font_name, .form = "FONT (size at most 1000)"},
};

bool file_button_set_filename(command_data *cmd)
{
    if (!chooser_takes(GTK_FILE_CHOOSER(cmd->obj), cmd->data))
        return false;
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(cmd->obj), cmd->data);
    return true;
}

// A colour that cannot be parsed leaves the button's colour alone.
bool color_button_set_color(command_data *cmd)
{
    GdkRGBA color;
    if (!gdk_rgba_parse(&color, cmd->data))
        return refuse_unknown_colour(cmd->data);
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(cmd->obj), &color);
    return true;
}

// Pango takes any size, but the chooser's preview of a huge font is taller
// than any window and the font renderer gives up on it.
constexpr int max_font_size = 1000;

// The font chooser interface does what the deprecated
// gtk_font_button_set_font_name does, without the deprecation.
bool font_button_set_font_name(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    g_autoptr(PangoFontDescription) font = pango_font_description_from_string(cmd->data);
    if (pango_font_description_get_size(font) / PANGO_SCALE > max_font_size)
        return refuse_because("font sizes above %d are refused", max_font_size);
    gtk_font_chooser_set_font(GTK_FONT_CHOOSER(cmd->obj), cmd->data);
    return true;
}

// The file a person chose is written on "force" too.
void force_chooser_filename(GtkWidget *w, feedback_link *link)
{
    send_chooser_filename(GTK_FILE_CHOOSER(w), link);
}

const class_row classes[] = {
    {.type = gtk_file_chooser_button_get_type, .actions = file_chooser_button_actions,
     .links = {{"file-set", G_CALLBACK(send_chooser_filename), "file"}},
     .force_tag = "file", .force = force_chooser_filename,
     .ask = ask_file_chooser_button, .save = save_file_chooser},
    {.type = gtk_color_button_get_type, .actions = color_button_actions,
     .links = {{"color-set", G_CALLBACK(send_color), "color"}},
     .ask = ask_color_button, .save = save_color_button},
    {.type = gtk_font_button_get_type, .actions = font_button_actions,
     .links = {{"font-set", G_CALLBACK(send_font_name), "font"}},
     .ask = ask_font_button, .save = save_font_button},
};

}  // namespace

const std::span<const class_row> chooser_classes = classes;
const std::span<const action_row> color_chooser_commands = color_button_actions;
const std::span<const action_row> font_chooser_commands = font_button_actions;

// The toolkit takes any name without a word and shows its parent folder
// with nothing chosen, or a plain file's folder in a folder chooser, and
// the client would believe the name chosen.
bool chooser_takes(GtkFileChooser *chooser, const char *name)
{
    if (is_blank(name))
        return false;
    GtkFileChooserAction action = gtk_file_chooser_get_action(chooser);
    bool folders = action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ||
                   action == GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER;
    struct stat st;
    if (stat(name, &st) != 0) {
        if (action == GTK_FILE_CHOOSER_ACTION_SAVE) {
            g_autofree char *folder = g_path_get_dirname(name);
            if (stat(folder, &st) == 0 && S_ISDIR(st.st_mode))
                return true;
            return refuse_because("there is no folder '%s' to save in", folder);
        }
        return refuse_because("cannot choose '%s': %s", name, g_strerror(errno));
    }
    if (folders && !S_ISDIR(st.st_mode))
        return refuse_because("'%s' is not a folder, and this chooser picks folders", name);
    if (!folders && S_ISDIR(st.st_mode))
        return refuse_because("'%s' is a folder, and this chooser picks files", name);
    return true;
}
