// Containers with a command of their own: notebooks, expanders, frames and
// scrolled windows; and event boxes, which report the pointer and the keys.
#include "widgets/families.h"

namespace {

// Each class's actions, in the order they are tried.
bool notebook_set_current_page(command_data *cmd);
bool expander_set_expanded(command_data *cmd);
bool hscroll(command_data *cmd);
bool vscroll(command_data *cmd);
bool hscroll_to_range(command_data *cmd);
bool vscroll_to_range(command_data *cmd);

constexpr action_row notebook_actions[] = {
    {.action = "set_current_page", .run = notebook_set_current_page, .form = "PAGE (counted from 0)"},
};

constexpr action_row expander_actions[] = {
    {.action = "set_expanded", .run = expander_set_expanded, .form = "0|1"},
    {.action = "set_label", .run = setter<gtk_expander_set_label, read_text>, .form = "TEXT"},
};

constexpr action_row frame_actions[] = {
    {.action = "set_label", .run = setter<gtk_frame_set_label, read_text>, .form = "TEXT"},
};

constexpr action_row scrolled_window_actions[] = {
    {.action = "hscroll", .run = hscroll, .form = "VALUE"},
    {.action = "vscroll", .run = vscroll, .form = "VALUE"},
    {.action = "hscroll_to_range", .run = hscroll_to_range, .form = "LOWER UPPER"},
    {.action = "vscroll_to_range", .run = vscroll_to_range, .form = "LOWER UPPER"},
};

// Only an existing page: the toolkit's "-1 for the last page" is refused.
bool notebook_set_current_page(command_data *cmd)
{
    int page;
    GtkNotebook *notebook = GTK_NOTEBOOK(cmd->obj);
    if (!scan_exact(cmd->data, "%d %c", &page))
        return false;
    if (page < 0 || page >= gtk_notebook_get_n_pages(notebook))
        return refuse_because("no page %d: the notebook has %d", page,
                              gtk_notebook_get_n_pages(notebook));
    gtk_notebook_set_current_page(notebook, page);
    return true;
}

// An expander that resizes its window on closing takes the child's height
// from the window's height as last laid out. Opened and closed before the
// window has been laid out again, the child's height may be the larger,
// and the toolkit would ask for a window of no height: the window then
// keeps its size instead.
bool shrinks_window_to_nothing(GtkExpander *expander, bool expanded)
{
    GtkWidget *child = gtk_bin_get_child(GTK_BIN(expander));
    GtkWidget *top = gtk_widget_get_toplevel(GTK_WIDGET(expander));
    if (expanded || !gtk_expander_get_expanded(expander) || child == nullptr ||
        !gtk_expander_get_resize_toplevel(expander) || !gtk_widget_is_toplevel(top))
        return false;
    GtkAllocation window, inside;
    gtk_widget_get_allocation(top, &window);
    gtk_widget_get_allocation(child, &inside);
    return window.height - inside.height <= 0 || window.width <= 0;
}

void set_expanded_within_window(GtkExpander *expander, bool expanded)
{
    if (!shrinks_window_to_nothing(expander, expanded)) {
        gtk_expander_set_expanded(expander, expanded);
        return;
    }
    gtk_expander_set_resize_toplevel(expander, FALSE);
    gtk_expander_set_expanded(expander, expanded);
    gtk_expander_set_resize_toplevel(expander, TRUE);
}

bool expander_set_expanded(command_data *cmd)
{
    unsigned expanded;
    if (!scan_truth(cmd->data, &expanded))
        return false;
    set_expanded_within_window(GTK_EXPANDER(cmd->obj), expanded != 0);
    return true;
}

GtkAdjustment *hadjustment(command_data *cmd)
{
    return gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(cmd->obj));
}

GtkAdjustment *vadjustment(command_data *cmd)
{
    return gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(cmd->obj));
}

bool scroll_to(GtkAdjustment *adjustment, const char *data)
{
    double value;
    if (!scan_finite(data, "%lf %c", &value))
        return false;
    gtk_adjustment_set_value(adjustment, value);
    return true;
}

bool scroll_to_range(GtkAdjustment *adjustment, const char *data)
{
    double lower, upper;
    if (!scan_finite(data, "%lf %lf %c", &lower, &upper))
        return false;
    gtk_adjustment_clamp_page(adjustment, lower, upper);
    return true;
}

bool hscroll(command_data *cmd) { return scroll_to(hadjustment(cmd), cmd->data); }
bool vscroll(command_data *cmd) { return scroll_to(vadjustment(cmd), cmd->data); }
bool hscroll_to_range(command_data *cmd) { return scroll_to_range(hadjustment(cmd), cmd->data); }
bool vscroll_to_range(command_data *cmd) { return scroll_to_range(vadjustment(cmd), cmd->data); }

// An event box takes keyboard focus, so that it can report key presses.
void make_focusable(GObject *obj)
{
    gtk_widget_set_can_focus(GTK_WIDGET(obj), TRUE);
}

const class_row classes[] = {
    {.type = gtk_notebook_get_type, .actions = notebook_actions,
     .ask = ask_notebook, .save = save_notebook},
    {.type = gtk_expander_get_type, .actions = expander_actions,
     .ask = ask_expander, .save = save_expander},
    {.type = gtk_frame_get_type, .actions = frame_actions, .ask = ask_frame, .save = save_frame},
    {.type = gtk_scrolled_window_get_type, .actions = scrolled_window_actions,
     .ask = ask_scrolled_window, .save = save_scrolled_window},
    {.type = gtk_event_box_get_type, .prepare = make_focusable,
     .links = {{"button-press-event", G_CALLBACK(send_button_event), "button_press"},
               {"button-release-event", G_CALLBACK(send_button_event), "button_release"},
               {"motion-notify-event", G_CALLBACK(send_motion_event), "motion"},
               {"key-press-event", G_CALLBACK(send_key_name), "key_press"}}},
};

}  // namespace

const std::span<const class_row> container_classes = classes;
