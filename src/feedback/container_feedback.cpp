// What stacks, paned views, list and flow boxes, icon views, info bars,
// assistants, dialogs and chooser widgets write when a person works them.
#include "feedback/container_feedback.h"

#include <string>
#include <utility>

namespace {

// Objects that the UI description leaves unnamed get "___object_N___".
constexpr char builder_counter_prefix[] = "___object_";

std::string number(long value) { return std::to_string(value); }

// A list box row or flow box child is often made by the box around a
// widget of the description: that widget's id names it then.
const char *wrapped_id(GtkWidget *wrapper)
{
    // The wrapper's own id wins, and only a wrapper without one borrows its child's. When neither
    // has one, the result is "" rather than null, so a position line still has an id part.
    const char *id = own_id(G_OBJECT(wrapper));
    GtkWidget *inner = gtk_bin_get_child(GTK_BIN(wrapper));
    if (id == nullptr && inner != nullptr)
        id = own_id(G_OBJECT(inner));
    return id != nullptr ? id : "";
}

void send_position_and_id(GObject *box, const char *tag, int position, const char *id,
                          FILE *out)
{
    // The position and a trailing space are one part and the id another. Row 3 wrapping "apple"
    // gives "3 " then "apple"; no selection gives "-1 " then "".
    std::string payload = number(position) + " ";
    send_feedback(out, box, tag, payload.c_str(), id);
}

// Only pointer, key, scroll and touch events count. A change made while the toolkit handles a
// configure, expose or delete event is taken as the toolkit's own.
bool is_input_event(const GdkEvent *event)
{
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_BUTTON_RELEASE:
    case GDK_MOTION_NOTIFY:
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
    case GDK_SCROLL:
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
        return true;
    default:
        return false;
    }
}

bool handling_input()
{
    // gtk_get_current_event returns a copy of the event being dispatched, or null outside any
    // dispatch; g_autoptr frees the copy on return.
    g_autoptr(GdkEvent) event = gtk_get_current_event();
    return event != nullptr && is_input_event(event);
}

// The object whose own command runs now, or null.
GObject *commanded = nullptr;

}  // namespace

const char *own_id(GObject *obj)
{
    const char *id = widget_name(obj);
    if (id == nullptr || g_str_has_prefix(id, builder_counter_prefix))
        return nullptr;
    return id;
}

// The previous object is kept in outer and put back by the destructor, so nested commands restore
// the outer mark. Guards must end in reverse order, as scoped locals do.
command_on::command_on(GObject *obj) : outer(std::exchange(commanded, obj)) {}
command_on::~command_on() { commanded = outer; }

bool chosen_by_person_or_command_on(GObject *obj)
{
    // The command must be on this very object. A command on another widget, such as showing a
    // window that then selects a list row, does not count.
    return obj == commanded || handling_input();
}

bool caused_by_person_or_command()
{
    // Any refusal_in_hand counts, whichever object the command is on; otherwise only an input
    // event being handled does.
    return refusal_in_hand != nullptr || handling_input();
}

void send_current_stack_child(GtkWidget *stack, feedback_link *link)
{
    send_feedback(link->out, G_OBJECT(stack), link->tag,
                  gtk_stack_get_visible_child_name(GTK_STACK(stack)));
}

// A notify handler: it fires on every change of the visible child, including ones the toolkit
// makes alone, hence the filter.
void send_stack_child(GObject *stack, GParamSpec *, feedback_link *link)
{
    if (caused_by_person_or_command())
        send_current_stack_child(GTK_WIDGET(stack), link);
}

void send_current_paned_position(GtkWidget *paned, feedback_link *link)
{
    // The divider's position is sent as a decimal number.
    send_feedback(link->out, G_OBJECT(paned), link->tag,
                  number(gtk_paned_get_position(GTK_PANED(paned))).c_str());
}

// The toolkit places the divider itself whenever the paned view is laid out.
void send_paned_position(GObject *paned, GParamSpec *, feedback_link *link)
{
    if (caused_by_person_or_command())
        send_current_paned_position(GTK_WIDGET(paned), link);
}

void send_list_box_row(GtkListBox *box, GtkListBoxRow *row, feedback_link *link)
{
    send_position_and_id(G_OBJECT(box), link->tag, gtk_list_box_row_get_index(row),
                         wrapped_id(GTK_WIDGET(row)), link->out);
}

// One line per selected row, in the order of the rows; "-1" alone when
// none is selected.
void send_list_box_selection(GtkListBox *box, feedback_link *link)
{
    if (chosen_by_person_or_command_on(G_OBJECT(box)))
        send_current_list_box_selection(GTK_WIDGET(box), link);
}

void send_current_list_box_selection(GtkWidget *widget, feedback_link *link)
{
    GtkListBox *box = GTK_LIST_BOX(widget);
    GList *rows = gtk_list_box_get_selected_rows(box);
    // The selected rows are not assumed to come in row order, so they are sorted by index. Rows at
    // indices 5 and 2 give the "2 " line before the "5 " line.
    rows = g_list_sort(rows, [](gconstpointer a, gconstpointer b) {
        return gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(const_cast<gpointer>(a))) -
               gtk_list_box_row_get_index(GTK_LIST_BOX_ROW(const_cast<gpointer>(b)));
    });
    if (rows == nullptr)
        send_position_and_id(G_OBJECT(box), link->tag, -1, "", link->out);
    for (GList *l = rows; l != nullptr; l = l->next)
        send_list_box_row(box, GTK_LIST_BOX_ROW(l->data), link);
    // Only the list cells are freed; the rows belong to the box.
    g_list_free(rows);
}

void send_flow_box_child(GtkFlowBox *box, GtkFlowBoxChild *child, feedback_link *link)
{
    send_position_and_id(G_OBJECT(box), link->tag, gtk_flow_box_child_get_index(child),
                         wrapped_id(GTK_WIDGET(child)), link->out);
}

void send_flow_box_selection(GtkFlowBox *box, feedback_link *link)
{
    if (chosen_by_person_or_command_on(G_OBJECT(box)))
        send_current_flow_box_selection(GTK_WIDGET(box), link);
}

void send_current_flow_box_selection(GtkWidget *widget, feedback_link *link)
{
    GtkFlowBox *box = GTK_FLOW_BOX(widget);
    GList *children = gtk_flow_box_get_selected_children(box);
    // This is sorted by index for the same reason as the list box rows.
    children = g_list_sort(children, [](gconstpointer a, gconstpointer b) {
        return gtk_flow_box_child_get_index(GTK_FLOW_BOX_CHILD(const_cast<gpointer>(a))) -
               gtk_flow_box_child_get_index(GTK_FLOW_BOX_CHILD(const_cast<gpointer>(b)));
    });
    if (children == nullptr)
        send_position_and_id(G_OBJECT(box), link->tag, -1, "", link->out);
    for (GList *l = children; l != nullptr; l = l->next)
        send_flow_box_child(box, GTK_FLOW_BOX_CHILD(l->data), link);
    g_list_free(children);
}

void send_icon_view_item(GtkIconView *view, GtkTreePath *path, feedback_link *link)
{
    g_autofree gchar *text = gtk_tree_path_to_string(path);
    send_feedback(link->out, G_OBJECT(view), link->tag, text);
}

// One line per selected item, in the order of the paths; an empty path
// when none is selected.
void send_icon_view_selection(GtkIconView *view, feedback_link *link)
{
    if (chosen_by_person_or_command_on(G_OBJECT(view)))
        send_current_icon_view_selection(GTK_WIDGET(view), link);
}

void send_current_icon_view_selection(GtkWidget *widget, feedback_link *link)
{
    GtkIconView *view = GTK_ICON_VIEW(widget);
    GList *paths = gtk_icon_view_get_selected_items(view);
    // gtk_tree_path_compare orders by depth-first position, so "0:2" comes before "1".
    paths = g_list_sort(paths, [](gconstpointer a, gconstpointer b) {
        return gtk_tree_path_compare(static_cast<const GtkTreePath *>(a),
                                     static_cast<const GtkTreePath *>(b));
    });
    if (paths == nullptr)
        send_feedback(link->out, G_OBJECT(view), link->tag);
    for (GList *l = paths; l != nullptr; l = l->next)
        send_icon_view_item(view, static_cast<GtkTreePath *>(l->data), link);
    // Each selected path is a copy owned here, so each is freed along with its cell.
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
}

void send_response(GtkWidget *widget, int response, feedback_link *link)
{
    // The response id is sent as a signed decimal; GTK_RESPONSE_OK gives "-5".
    send_feedback(link->out, G_OBJECT(widget), link->tag, number(response).c_str());
}

void send_current_assistant_page(GtkWidget *assistant, feedback_link *link)
{
    send_feedback(link->out, G_OBJECT(assistant), link->tag,
                  number(gtk_assistant_get_current_page(GTK_ASSISTANT(assistant))).c_str());
}

// An assistant shows its first page as it is mapped; that is no change of
// a person's or a command's.
void send_assistant_page(GtkAssistant *assistant, GtkWidget *, feedback_link *link)
{
    // Later page changes reach here only while the assistant is mapped.
    if (gtk_widget_get_mapped(GTK_WIDGET(assistant)))
        send_current_assistant_page(GTK_WIDGET(assistant), link);
}

void send_chosen_color(GtkColorChooser *chooser, const GdkRGBA *color, feedback_link *link)
{
    g_autofree gchar *text = gdk_rgba_to_string(color);
    send_feedback(link->out, G_OBJECT(chooser), link->tag, text);
}

void send_current_color(GtkWidget *chooser, feedback_link *link)
{
    GdkRGBA color;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(chooser), &color);
    // The current colour goes through the same formatter as the signal, so "force" and a person's
    // choice write identical lines.
    send_chosen_color(GTK_COLOR_CHOOSER(chooser), &color, link);
}

void send_chosen_font(GtkFontChooser *chooser, const char *font, feedback_link *link)
{
    send_feedback(link->out, G_OBJECT(chooser), link->tag, font);
}

void send_current_font(GtkWidget *chooser, feedback_link *link)
{
    // The chooser returns a newly allocated font description string, freed on return.
    g_autofree gchar *font = gtk_font_chooser_get_font(GTK_FONT_CHOOSER(chooser));
    send_chosen_font(GTK_FONT_CHOOSER(chooser), font, link);
}

void close_on_response(GtkWidget *dialog, int response, gpointer)
{
    // A delete-event response comes from closing the window, which the window's own close handling
    // deals with. A dialog that asks first stays open for the client to decide.
    if (response == GTK_RESPONSE_DELETE_EVENT || close_requested(G_OBJECT(dialog)))
        return;
    if (streq(widget_name(G_OBJECT(dialog)), "main"))
        gtk_main_quit();
    else
        gtk_widget_hide(dialog);
}

// Closing the window answers too; that answer must not close it again.
void close_on_answer(GtkWidget *dialog, int, gpointer)
{
    g_autoptr(GdkEvent) event = gtk_get_current_event();
    // A GDK_DELETE event in hand means the answer came from closing the window itself. Any other
    // event, or none, means the button, so the window is closed.
    if (event == nullptr || event->type != GDK_DELETE)
        gtk_window_close(GTK_WINDOW(dialog));
}

void set_close_request(GObject *window, bool asks)
{
    // false is stored as a null pointer, so it reads the same as never having been set.
    g_object_set_data(window, "close_request", GINT_TO_POINTER(asks));
}

bool close_requested(GObject *window)
{
    return g_object_get_data(window, "close_request") != nullptr;
}
