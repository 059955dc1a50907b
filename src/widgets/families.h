// The tables of class records that each family file declares, gathered in
// one place by the tables of classes.
#pragma once

#include "widgets/class_row.h"

// Drawing areas.
extern const std::span<const class_row> drawing_area_classes;
// Tree views, their columns and their selections.
extern const std::span<const class_row> tree_view_classes;
// Text combo boxes, labels, images, buttons, menu items and entries.
extern const std::span<const class_row> text_widget_classes;
// Text views.
extern const std::span<const class_row> text_view_classes;
// Notebooks, expanders, frames, scrolled windows and event boxes.
extern const std::span<const class_row> container_classes;
// File chooser dialogs, windows and dialogs.
extern const std::span<const class_row> window_classes;
// File, colour and font buttons.
extern const std::span<const class_row> chooser_classes;
// Print dialogs.
extern const std::span<const class_row> print_dialog_classes;
// Switches, toggle, radio and check buttons, spin buttons, scales,
// progress bars, spinners and calendars.
extern const std::span<const class_row> value_widget_classes;
// Status bars.
extern const std::span<const class_row> statusbar_classes;
// XEmbed sockets.
extern const std::span<const class_row> socket_classes;

// Choice lists, search entries, tool, menu and link buttons, level bars.
extern const std::span<const class_row> palette_choice_classes;
// Stacks, revealers, popovers, paned, list and flow boxes, icon views,
// info and header bars, assistants and the other window classes.
extern const std::span<const class_row> palette_container_classes;
// Tree view columns: their titles and sort indicators.
extern const std::span<const class_row> tree_column_classes;

// Status icons, shown in whichever tray the desktop runs.
extern const std::span<const class_row> tray_classes;

// Action tables that a subclass with a record of its own shares with its
// parent: a search entry is an entry, a horizontal scale a scale.
extern const std::span<const action_row> entry_commands;
extern const std::span<const action_row> scale_commands;
// What windows of every class take after their own actions.
extern const std::span<const action_row> window_commands;
// What a chooser takes, whether a button opens it, a dialog holds it or it
// sits in a window of its own.
extern const std::span<const action_row> file_chooser_commands;
extern const std::span<const action_row> color_chooser_commands;
extern const std::span<const action_row> font_chooser_commands;
