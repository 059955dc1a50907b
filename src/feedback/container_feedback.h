// The feedback of stacks, paned views, popovers, list and flow boxes, icon
// views, info bars, assistants, message dialogs and the chooser widgets;
// a window's close that asks first, and a drawing area's size.
#pragma once

#include "feedback/feedback.h"

// The builder id of an object that the UI description named; null for one
// that it did not, which the builder names by a counter of its own.
const char *own_id(GObject *obj);

// A change that a person made (an input event is being handled) or that a
// command made; not one the toolkit made on its own while laying out.
bool caused_by_person_or_command();

// A selection that a person changed, or a command to the selecting widget
// itself: showing a window also makes its first list box select a row as
// it takes the focus, which is nobody's choice.
bool chosen_by_person_or_command_on(GObject *obj);

// Marks the object whose own command runs now.
struct command_on {
    GObject *outer;
    explicit command_on(GObject *obj);
    ~command_on();
    command_on(const command_on &) = delete;
    command_on &operator=(const command_on &) = delete;
};

void send_stack_child(GObject *stack, GParamSpec *, feedback_link *link);
void send_paned_position(GObject *paned, GParamSpec *, feedback_link *link);
void send_list_box_row(GtkListBox *box, GtkListBoxRow *row, feedback_link *link);
void send_list_box_selection(GtkListBox *box, feedback_link *link);
void send_flow_box_child(GtkFlowBox *box, GtkFlowBoxChild *child, feedback_link *link);
void send_flow_box_selection(GtkFlowBox *box, feedback_link *link);
void send_icon_view_item(GtkIconView *view, GtkTreePath *path, feedback_link *link);
void send_icon_view_selection(GtkIconView *view, feedback_link *link);
void send_response(GtkWidget *widget, int response, feedback_link *link);
void send_assistant_page(GtkAssistant *assistant, GtkWidget *page, feedback_link *link);
void send_chosen_color(GtkColorChooser *chooser, const GdkRGBA *color, feedback_link *link);
void send_chosen_font(GtkFontChooser *chooser, const char *font, feedback_link *link);
// For "force": the current state, as the signals above write it.
void send_current_stack_child(GtkWidget *stack, feedback_link *link);
void send_current_paned_position(GtkWidget *paned, feedback_link *link);
void send_current_list_box_selection(GtkWidget *box, feedback_link *link);
void send_current_flow_box_selection(GtkWidget *box, feedback_link *link);
void send_current_icon_view_selection(GtkWidget *view, feedback_link *link);
void send_current_assistant_page(GtkWidget *assistant, feedback_link *link);
void send_current_color(GtkWidget *chooser, feedback_link *link);
void send_current_font(GtkWidget *chooser, feedback_link *link);

// A message dialog answered hides, or ends the program when it is "main",
// unless it asks first; its close goes the way of every window's.
void close_on_response(GtkWidget *dialog, int response, gpointer);

// An about dialog's Close button answers as closing the window does, and
// the toolkit leaves the rest to the program: it closes the window, which
// then writes "closed" and hides like any other.
void close_on_answer(GtkWidget *dialog, int response, gpointer);

// A window told to ask first only writes "closed" when a person closes it:
// it stays, and the client decides.
void set_close_request(GObject *window, bool asks);
bool close_requested(GObject *window);
