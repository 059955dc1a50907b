// The actions that every widget knows, and what the rest of the program
// asks of the families of widgets.
#pragma once

#include "channel/command.h"

// The actions that every widget knows (their table is with the other
// tables of classes); each answers false when it cannot take the command.
bool generic_block(command_data *cmd);
bool generic_set_tooltip_text(command_data *cmd);
bool generic_grab_focus(command_data *cmd);
bool generic_set_size_request(command_data *cmd);
bool generic_force(command_data *cmd);
bool generic_ping(command_data *cmd);

// Style.
void attach_style_provider(GObject *obj);
bool update_widget_style(command_data *cmd);

// Whether a file chooser can show the name as chosen: a file or folder that
// exists and is of the kind the chooser picks (for saving, a name in a
// folder that exists); false with the reason otherwise.
bool chooser_takes(GtkFileChooser *chooser, const char *name);
// Answers every print dialog still waiting for a person with cancel, so that
// a quit is not held up by a dialog's own main loop.
void cancel_waiting_dialogs();
