// The desktop's tray and notifications, as start-up sees them.
#pragma once

#include <glib.h>

// Held while the UI file is loaded: off X11 it keeps the toolkit's
// complaint about a status icon's icon off standard error.
struct status_icon_load_scope {
    guint handler = 0;
    status_icon_load_scope();
    ~status_icon_load_scope();
    status_icon_load_scope(const status_icon_load_scope &) = delete;
    status_icon_load_scope &operator=(const status_icon_load_scope &) = delete;
};
