// Each class's state: the lines its feedback would write for it now (or,
// for a class that writes none, what a person sees), and the commands
// that restore it. Asking reads the widget only: no setter runs and no
// signal is emitted.
#include "widgets/state.h"
#include "feedback/feedback.h"

#include <gtk/gtkx.h>
#include <string>
#include <utility>

namespace {

// A feedback link for the callbacks that compose the very lines a signal
// would write.
feedback_link link_to(FILE *out, const char *tag)
{
    // Only out and tag are given; the designated initializer value-initializes any other member of
    // feedback_link.
    return feedback_link{.out = out, .tag = tag};
}

// Numbers in the six-decimal form of the feedback lines.
std::string feedback_number(double value)
{
    c_numeric_scope c_numbers;
    char buf[64];
    // %f always writes six decimals: 2.5 becomes "2.500000" and -3 becomes "-3.000000".
    snprintf(buf, sizeof buf, "%f", value);
    return buf;
}

void send_truth(FILE *out, GObject *obj, const char *tag, bool value)
{
    // A truth travels as a single character, "1" or "0", never as "true" or "false".
    send_feedback(out, obj, tag, value ? "1" : "0");
}

void save_truth(FILE *out, const char *id, const char *action, bool value)
{
    // The one argument is "1" or "0", the form that commands such as set_expanded and set_active
    // read back.
    write_command(out, id, action, {value ? "1" : "0"});
}

void send_size(FILE *out, GObject *obj, int width, int height)
{
    char size[64];
    // Width first, then height: 640 by 480 becomes the value "640 480".
    snprintf(size, sizeof size, "%d %d", width, height);
    send_feedback(out, obj, "size", size);
}

void save_number(FILE *out, const char *id, const char *action, double value)
{
    // Commands carry exact_number's form rather than the six-decimal form of the feedback lines
    // that the ask functions write.
    write_command(out, id, action, {exact_number(value).c_str()});
}

}  // namespace

void ask_widget(GObject *obj, FILE *out)
{
    // Visibility is written first, then sensitivity, for every widget whatever its class.
    send_truth(out, obj, "visible", gtk_widget_get_visible(GTK_WIDGET(obj)));
    send_truth(out, obj, "sensitive", gtk_widget_get_sensitive(GTK_WIDGET(obj)));
}

void save_widget(GObject *obj, const char *id, FILE *out)
{
    // The same two properties as ask_widget, written as set_visible and set_sensitive commands so
    // that replaying them restores both.
    save_truth(out, id, "set_visible", gtk_widget_get_visible(GTK_WIDGET(obj)));
    save_truth(out, id, "set_sensitive", gtk_widget_get_sensitive(GTK_WIDGET(obj)));
}

// The size it is drawn at; it follows the layout, so nothing restores it.
void ask_drawing_area(GObject *obj, FILE *out)
{
    GtkWidget *area = GTK_WIDGET(obj);
    send_size(out, obj, gtk_widget_get_allocated_width(area), gtk_widget_get_allocated_height(area));
}

void ask_combo_box_text(GObject *obj, FILE *out)
{
    // The tag "active" makes the callback write the same line that a change of choice in the combo
    // box writes.
    feedback_link link = link_to(out, "active");
    send_combo_choice(GTK_COMBO_BOX(obj), &link);
}

namespace {

// Called by gtk_tree_model_foreach for each row; returning FALSE keeps the walk going, so every
// item is written in model order.
gboolean save_combo_item(GtkTreeModel *model, GtkTreePath *, GtkTreeIter *iter, gpointer data)
{
    auto *where = static_cast<std::pair<FILE *, const char *> *>(data);
    g_autofree gchar *text = nullptr;
    // Column 0 holds the item's text; a missing text is written as an empty item, so later items
    // keep their positions.
    gtk_tree_model_get(model, iter, 0, &text, -1);
    write_command(where->first, where->second, "append_text", {text ? text : ""});
    return FALSE;
}

}  // namespace

// The items first, since the choice names one of them by position.
void save_combo_box_text(GObject *obj, const char *id, FILE *out)
{
    GtkComboBox *combo = GTK_COMBO_BOX(obj);
    // Emptying first keeps a replay from appending to items already there, so the index in
    // set_active names the same item: items A and B with B chosen give remove_all, append_text A,
    // append_text B, set_active 1.
    write_command(out, id, "remove_all", {});
    std::pair<FILE *, const char *> where{out, id};
    if (GtkTreeModel *model = gtk_combo_box_get_model(combo))
        gtk_tree_model_foreach(model, save_combo_item, &where);
    char index[32];
    // With no item chosen, gtk_combo_box_get_active gives -1, and that is what set_active
    // receives.
    snprintf(index, sizeof index, "%d", gtk_combo_box_get_active(combo));
    write_command(out, id, "set_active", {index});
}

void ask_label(GObject *obj, FILE *out)
{
    // gtk_label_get_text gives the text as shown, without markup or mnemonic underscores.
    send_feedback(out, obj, "text", gtk_label_get_text(GTK_LABEL(obj)));
}

// "set_text" shows plain text: a label that shows markup or a mnemonic
// would lose them, so it keeps what the UI description gave it.
void save_label(GObject *obj, const char *id, FILE *out)
{
    GtkLabel *label = GTK_LABEL(obj);
    // Such a label gets no command at all, so a replay leaves its text as it is.
    if (gtk_label_get_use_markup(label) || gtk_label_get_use_underline(label))
        return;
    write_command(out, id, "set_text", {gtk_label_get_text(label)});
}

namespace {

// The file an image was loaded from, or null (for the caller to free).
gchar *image_file(GObject *obj)
{
    gchar *file = nullptr;
    // A string property read with g_object_get comes back as a new copy, which is why the caller
    // frees it.
    g_object_get(obj, "file", &file, nullptr);
    return file;
}

const char *image_icon(GObject *obj)
{
    GtkImage *image = GTK_IMAGE(obj);
    // Any other storage type gives null, which sends the callers on to the file property.
    if (gtk_image_get_storage_type(image) != GTK_IMAGE_ICON_NAME)
        return nullptr;
    const char *icon = nullptr;
    // The icon name belongs to the image and is not freed here.
    gtk_image_get_icon_name(image, &icon, nullptr);
    return icon;
}

}  // namespace

void ask_image(GObject *obj, FILE *out)
{
    // An icon name takes priority; only an image without one reports its file.
    if (const char *icon = image_icon(obj)) {
        send_feedback(out, obj, "icon", icon);
        return;
    }
    g_autofree gchar *file = image_file(obj);
    send_feedback(out, obj, "file", file);
}

void save_image(GObject *obj, const char *id, FILE *out)
{
    if (const char *icon = image_icon(obj)) {
        write_command(out, id, "set_from_icon_name", {icon});
        return;
    }
    g_autofree gchar *file = image_file(obj);
    // An image with no file, or an empty one, writes no command.
    if (file != nullptr && *file != '\0')
        write_command(out, id, "set_from_file", {file});
}

namespace {

gchar *text_view_text(GObject *obj)
{
    GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(obj));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // TRUE keeps hidden characters in the text; the string is new and the callers free it.
    return gtk_text_buffer_get_text(buffer, &start, &end, TRUE);
}

}  // namespace

void ask_text_view(GObject *obj, FILE *out)
{
    g_autofree gchar *text = text_view_text(obj);
    send_feedback(out, obj, "text", text);
}

// The line of the view's own "save", after emptying the view: that line
// inserts at the cursor, which would add to what the view holds.
void save_text_view(GObject *obj, const char *id, FILE *out)
{
    g_autofree gchar *text = text_view_text(obj);
    // Emptying first matters: the insertion goes in at the cursor, so without it the text would be
    // doubled.
    write_command(out, id, "delete", {});
    write_command(out, id, "insert_at_cursor", {text});
}

void ask_notebook(GObject *obj, FILE *out)
{
    char page[32];
    // A notebook with no pages reports -1.
    snprintf(page, sizeof page, "%d", gtk_notebook_get_current_page(GTK_NOTEBOOK(obj)));
    send_feedback(out, obj, "page", page);
}

void save_notebook(GObject *obj, const char *id, FILE *out)
{
    int page = gtk_notebook_get_current_page(GTK_NOTEBOOK(obj));
    // With no pages the current page is -1, and notebook_set_current_page refuses any negative
    // page, so no command is written.
    if (page < 0)
        return;
    char text[32];
    snprintf(text, sizeof text, "%d", page);
    write_command(out, id, "set_current_page", {text});
}

void ask_expander(GObject *obj, FILE *out)
{
    send_truth(out, obj, "expanded", gtk_expander_get_expanded(GTK_EXPANDER(obj)));
}

void save_expander(GObject *obj, const char *id, FILE *out)
{
    save_truth(out, id, "set_expanded", gtk_expander_get_expanded(GTK_EXPANDER(obj)));
}

void ask_frame(GObject *obj, FILE *out)
{
    // A frame without a label may give null here; save_frame writes nothing in that case.
    send_feedback(out, obj, "label", gtk_frame_get_label(GTK_FRAME(obj)));
}

void save_frame(GObject *obj, const char *id, FILE *out)
{
    if (const char *label = gtk_frame_get_label(GTK_FRAME(obj)))
        write_command(out, id, "set_label", {label});
}

void ask_scrolled_window(GObject *obj, FILE *out)
{
    GtkScrolledWindow *window = GTK_SCROLLED_WINDOW(obj);
    // The positions are the values of the two adjustments; 12.5 is written as "12.500000".
    double h = gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(window));
    double v = gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(window));
    send_feedback(out, obj, "hscroll", feedback_number(h).c_str());
    send_feedback(out, obj, "vscroll", feedback_number(v).c_str());
}

void save_scrolled_window(GObject *obj, const char *id, FILE *out)
{
    GtkScrolledWindow *window = GTK_SCROLLED_WINDOW(obj);
    // hscroll and vscroll set the adjustment's value directly, so replaying them puts the view
    // back where it was, horizontal first.
    save_number(out, id, "hscroll",
                gtk_adjustment_get_value(gtk_scrolled_window_get_hadjustment(window)));
    save_number(out, id, "vscroll",
                gtk_adjustment_get_value(gtk_scrolled_window_get_vadjustment(window)));
}

void ask_button(GObject *obj, FILE *out)
{
    send_feedback(out, obj, "label", gtk_button_get_label(GTK_BUTTON(obj)));
}

void save_button(GObject *obj, const char *id, FILE *out)
{
    // A button without a text label gives null and gets no command.
    if (const char *label = gtk_button_get_label(GTK_BUTTON(obj)))
        write_command(out, id, "set_label", {label});
}

void ask_menu_item(GObject *obj, FILE *out)
{
    send_feedback(out, obj, "label", gtk_menu_item_get_label(GTK_MENU_ITEM(obj)));
}

void ask_file_chooser_dialog(GObject *obj, FILE *out)
{
    // This callback takes the object itself along with the output, rather than a tag.
    object_link link = {.out = out, .obj = obj};
    send_dialog_file_and_folder(&link);
}

void ask_file_chooser_button(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "file");
    send_chooser_filename(GTK_FILE_CHOOSER(obj), &link);
}

// A chooser's folder follows its file; a folder without a file has no
// command that sets it.
void save_file_chooser(GObject *obj, const char *id, FILE *out)
{
    // A new string or null; since a folder is not saved, a chooser with no file writes nothing.
    g_autofree gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(obj));
    if (file != nullptr)
        write_command(out, id, "set_filename", {file});
}

void ask_color_button(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "color");
    send_color(GTK_COLOR_BUTTON(obj), &link);
}

void save_color_button(GObject *obj, const char *id, FILE *out)
{
    GdkRGBA color;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(obj), &color);
    // gdk_rgba_to_string gives the CSS form, such as "rgb(255,0,0)" for opaque red, or "rgba(...)"
    // when alpha is below one.
    g_autofree gchar *text = gdk_rgba_to_string(&color);
    write_command(out, id, "set_color", {text});
}

void ask_font_button(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "font");
    send_font_name(GTK_FONT_BUTTON(obj), &link);
}

void save_font_button(GObject *obj, const char *id, FILE *out)
{
    // The getter is deprecated, so the warning is silenced for this call only.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    const char *name = gtk_font_button_get_font_name(GTK_FONT_BUTTON(obj));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (name != nullptr)
        write_command(out, id, "set_font_name", {name});
}

void ask_switch(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "");
    // The tag is left empty, and the null stands in the place of the middle argument that a signal
    // would pass.
    send_switch_state(obj, nullptr, &link);
}

void save_switch(GObject *obj, const char *id, FILE *out)
{
    save_truth(out, id, "set_active", gtk_switch_get_active(GTK_SWITCH(obj)));
}

void ask_toggle_button(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "");
    send_toggle_state(GTK_TOGGLE_BUTTON(obj), &link);
}

void save_toggle_button(GObject *obj, const char *id, FILE *out)
{
    save_truth(out, id, "set_active", gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(obj)));
}

void ask_entry(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "text");
    send_entry_text(GTK_ENTRY(obj), &link);
}

void save_entry(GObject *obj, const char *id, FILE *out)
{
    write_command(out, id, "set_text", {gtk_entry_get_text(GTK_ENTRY(obj))});
}

void ask_spin_button(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "text");
    send_spin_value(GTK_SPIN_BUTTON(obj), &link);
}

void save_spin_button(GObject *obj, const char *id, FILE *out)
{
    // A spin button is restored through set_text, with the value in exact form.
    save_number(out, id, "set_text", gtk_spin_button_get_value(GTK_SPIN_BUTTON(obj)));
}

void ask_scale(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "value");
    send_range_value(GTK_RANGE(obj), &link);
}

void save_scale(GObject *obj, const char *id, FILE *out)
{
    save_number(out, id, "set_value", gtk_range_get_value(GTK_RANGE(obj)));
}

void ask_progress_bar(GObject *obj, FILE *out)
{
    double fraction = gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(obj));
    send_feedback(out, obj, "fraction", feedback_number(fraction).c_str());
}

void save_progress_bar(GObject *obj, const char *id, FILE *out)
{
    save_number(out, id, "set_fraction", gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(obj)));
}

namespace {

bool spinning(GObject *obj)
{
    gboolean active = FALSE;
    // "active" is a boolean property, so it is read into a gboolean that starts as FALSE.
    g_object_get(obj, "active", &active, nullptr);
    return active;
}

}  // namespace

void ask_spinner(GObject *obj, FILE *out)
{
    send_truth(out, obj, "active", spinning(obj));
}

void save_spinner(GObject *obj, const char *id, FILE *out)
{
    // The state is the choice of command itself, which takes no argument.
    write_command(out, id, spinning(obj) ? "start" : "stop", {});
}

namespace {

// The message shown: the text of the label in the bar's message area.
const char *statusbar_message(GObject *obj)
{
    GtkWidget *area = gtk_statusbar_get_message_area(GTK_STATUSBAR(obj));
    // g_autoptr frees only the list and not the widgets in it, so the label text returned below
    // stays valid.
    g_autoptr(GList) children = gtk_container_get_children(GTK_CONTAINER(area));
    for (GList *l = children; l != nullptr; l = l->next)
        if (GTK_IS_LABEL(l->data))
            return gtk_label_get_text(GTK_LABEL(l->data));
    // A message area with no label child reads as an empty message.
    return "";
}

}  // namespace

void ask_statusbar(GObject *obj, FILE *out)
{
    send_feedback(out, obj, "text", statusbar_message(obj));
}

// Only the message shown comes back, in the default context.
void save_statusbar(GObject *obj, const char *id, FILE *out)
{
    const char *message = statusbar_message(obj);
    write_command(out, id, "remove_all", {});
    // An empty message leaves only remove_all, so a replay clears the bar.
    if (*message != '\0')
        write_command(out, id, "push", {message});
}

void ask_calendar(GObject *obj, FILE *out)
{
    feedback_link link = link_to(out, "clicked");
    send_calendar_date(GTK_CALENDAR(obj), &link);
}

void save_calendar(GObject *obj, const char *id, FILE *out)
{
    guint year, month, day;
    // The month comes back counted from 0, hence the +1: month 0 is written as "01", and the year
    // is padded to four digits.
    gtk_calendar_get_date(GTK_CALENDAR(obj), &year, &month, &day);
    char date[64];
    snprintf(date, sizeof date, "%04u-%02u-%02u", year, month + 1, day);
    write_command(out, id, "select_date", {date});
}

// The line its feedback last wrote for what it holds now. Asking for its
// window id would realize it, which the socket avoids until it is asked.
void ask_socket(GObject *obj, FILE *out)
{
    // A socket has a plug window only while a plug is embedded.
    bool plugged = gtk_socket_get_plug_window(GTK_SOCKET(obj)) != nullptr;
    send_feedback(out, obj, plugged ? "plug-added" : "plug-removed");
}

void ask_window(GObject *obj, FILE *out)
{
    int width, height;
    // The width and height come from gtk_window_get_size and are written as one "size" line.
    gtk_window_get_size(GTK_WINDOW(obj), &width, &height);
    send_size(out, obj, width, height);
}

void save_window(GObject *obj, const char *id, FILE *out)
{
    int width, height;
    // The same size as ask_window, written as a single "resize" command with the width and height
    // together.
    gtk_window_get_size(GTK_WINDOW(obj), &width, &height);
    char size[64];
    snprintf(size, sizeof size, "%d %d", width, height);
    write_command(out, id, "resize", {size});
}
