// Drawing areas: the retained list of draw operations, its replay, snapshots.
#pragma once

#include "channel/command.h"

void update_drawing_area(command_data *cmd);
// "report_size 0|1": the area's size now and whenever it changes, or no more.
bool report_size(command_data *cmd);
// Wired to a drawing area's "draw".
gboolean replay_draw_ops(GtkWidget *widget, cairo_t *cr, gpointer unused);
// The generic "snapshot" action.
bool take_snapshot(command_data *cmd);
