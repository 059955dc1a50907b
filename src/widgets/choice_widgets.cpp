// Choice lists on any model, search entries, tool, menu, model and link
// buttons, check and radio menu items, level bars and scale buttons.
#include "widgets/families.h"

namespace {

const class_row classes[] = {
    {.type = gtk_level_bar_get_type},
};

}  // namespace

const std::span<const class_row> palette_choice_classes = classes;
