// What a widget tells of its state when asked, and the commands that put
// that state back: one "ask" and one "save" function per class, with the
// signatures of a class record's fields, and the two generic actions that
// find them.
#pragma once

#include "channel/command.h"

#include <initializer_list>

// The generic actions: "ask" writes the state lines, "save FILE" writes
// the commands that restore the widget and every widget inside it.
bool generic_ask(command_data *cmd);
bool generic_save(command_data *cmd);

// The state function of a class and its ancestors, nearest first, or null.
using ask_fn = void (*)(GObject *obj, FILE *out);
using save_fn = void (*)(GObject *obj, const char *id, FILE *out);
ask_fn ask_function(GType type);
// Saving goes by the exact class: a subclass without actions of its own
// could not take its parent's commands back.
save_fn save_function(GType type);

// Writes "id:action " and the parts escaped, then a line feed: one
// command line of a saved file.
void write_command(FILE *out, const char *id, const char *action,
                   std::initializer_list<const char *> parts);
// A number as the shortest text that reads back as the same double, in the
// "C" locale.
std::string exact_number(double value);
// Whether an id can head a command line: GtkBuilder's names for objects
// without an id, and ids with characters no command can address, cannot.
bool savable_id(const char *id);

// The restoring lines of a widget and of every widget with an id inside
// it, in an order that restores: each container after what it holds (a
// scrolled window scrolls over restored content), and the active members
// of radio groups at the very end.
void write_saved_state(GObject *obj, GtkBuilder *builder, FILE *out);

// The state of every widget whose class tells nothing more: whether it is
// shown and sensitive.
void ask_widget(GObject *obj, FILE *out);
void save_widget(GObject *obj, const char *id, FILE *out);

// Per class, until each class's record carries them.
void ask_drawing_area(GObject *obj, FILE *out);
void ask_tree_view(GObject *obj, FILE *out);
void save_tree_view(GObject *obj, const char *id, FILE *out);
void ask_tree_selection(GObject *obj, FILE *out);
void ask_combo_box_text(GObject *obj, FILE *out);
void save_combo_box_text(GObject *obj, const char *id, FILE *out);
void ask_label(GObject *obj, FILE *out);
void save_label(GObject *obj, const char *id, FILE *out);
void ask_image(GObject *obj, FILE *out);
void save_image(GObject *obj, const char *id, FILE *out);
void ask_text_view(GObject *obj, FILE *out);
void save_text_view(GObject *obj, const char *id, FILE *out);
void ask_notebook(GObject *obj, FILE *out);
void save_notebook(GObject *obj, const char *id, FILE *out);
void ask_expander(GObject *obj, FILE *out);
void save_expander(GObject *obj, const char *id, FILE *out);
void ask_frame(GObject *obj, FILE *out);
void save_frame(GObject *obj, const char *id, FILE *out);
void ask_scrolled_window(GObject *obj, FILE *out);
void save_scrolled_window(GObject *obj, const char *id, FILE *out);
void ask_button(GObject *obj, FILE *out);
void save_button(GObject *obj, const char *id, FILE *out);
void ask_menu_item(GObject *obj, FILE *out);
void ask_file_chooser_dialog(GObject *obj, FILE *out);
void ask_file_chooser_button(GObject *obj, FILE *out);
void save_file_chooser(GObject *obj, const char *id, FILE *out);
void ask_color_button(GObject *obj, FILE *out);
void save_color_button(GObject *obj, const char *id, FILE *out);
void ask_font_button(GObject *obj, FILE *out);
void save_font_button(GObject *obj, const char *id, FILE *out);
void ask_switch(GObject *obj, FILE *out);
void save_switch(GObject *obj, const char *id, FILE *out);
void ask_toggle_button(GObject *obj, FILE *out);
void save_toggle_button(GObject *obj, const char *id, FILE *out);
void ask_entry(GObject *obj, FILE *out);
void save_entry(GObject *obj, const char *id, FILE *out);
void ask_spin_button(GObject *obj, FILE *out);
void save_spin_button(GObject *obj, const char *id, FILE *out);
void ask_scale(GObject *obj, FILE *out);
void save_scale(GObject *obj, const char *id, FILE *out);
void ask_progress_bar(GObject *obj, FILE *out);
void save_progress_bar(GObject *obj, const char *id, FILE *out);
void ask_spinner(GObject *obj, FILE *out);
void save_spinner(GObject *obj, const char *id, FILE *out);
void ask_statusbar(GObject *obj, FILE *out);
void save_statusbar(GObject *obj, const char *id, FILE *out);
void ask_calendar(GObject *obj, FILE *out);
void save_calendar(GObject *obj, const char *id, FILE *out);
void ask_socket(GObject *obj, FILE *out);
void ask_window(GObject *obj, FILE *out);
void save_window(GObject *obj, const char *id, FILE *out);
