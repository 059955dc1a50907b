// The tables of class records that each family file declares, gathered in
// one place by the tables of classes.
#pragma once

#include "widgets/class_row.h"

// Choice lists, search entries, tool, menu and link buttons, level bars.
extern const std::span<const class_row> palette_choice_classes;
// Stacks, revealers, popovers, paned, list and flow boxes, icon views,
// info and header bars, assistants and the other window classes.
extern const std::span<const class_row> palette_container_classes;
// Status icons, shown in whichever tray the desktop runs.
extern const std::span<const class_row> tray_classes;
