// Stacks and their switchers, revealers, popovers, paned, list and flow
// boxes, icon views, info and header bars, assistants and the window
// classes beyond the plain window and dialog.
#include "widgets/families.h"

namespace {

const class_row classes[] = {
    {.type = gtk_revealer_get_type},
};

}  // namespace

const std::span<const class_row> palette_container_classes = classes;
