// Each widget's own CSS: one provider per widget whose contents every
// "style" command replaces, so a client restyles one widget at a time.
#include "widgets/widgets.h"

#include <algorithm>
#include <cmath>

namespace {

// GTK's priority for application styles: above the theme.
constexpr guint widget_style_priority = 600;

// Pango keeps a font's size in 1024ths of a point in an int, and a size
// beyond it turns negative there; nobody reads a glyph this tall anyway.
constexpr double max_font_pixels = 10000.0;

// The largest font size, in pixels, that the widget or any widget inside
// it takes from its styles now.
double largest_font_size(GtkWidget *widget)
{
    double size = 0.0;
    gtk_style_context_get(gtk_widget_get_style_context(widget),
                          gtk_widget_get_state_flags(widget), "font-size", &size, nullptr);
    if (!std::isfinite(size))
        size = HUGE_VAL;
    // Every child, tab labels and other inner ones among them.
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget *child, gpointer largest) {
            double &so_far = *static_cast<double *>(largest);
            so_far = std::max(so_far, largest_font_size(child));
        }, &size);
    return size;
}

void load_css(GtkCssProvider *provider, const char *data)
{
    g_autofree gchar *css = g_strdup_printf("* {%s}", data != nullptr ? data : "");
    gtk_css_provider_load_from_data(provider, css, -1, nullptr);
}

}  // namespace

// The widget keeps the provider for as long as it lives; the provider is
// dropped with the widget rather than left behind.
void attach_style_provider(GObject *obj)
{
    if (!GTK_IS_WIDGET(obj))
        return;
    GtkCssProvider *provider = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(obj)),
                                   GTK_STYLE_PROVIDER(provider), widget_style_priority);
    g_object_set_data_full(obj, "style_provider", provider, g_object_unref);
}

// The data goes inside one rule for the widget itself; what the CSS parser
// makes of it is the client's own affair, and its warnings stay on stderr.
bool update_widget_style(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    auto *provider = static_cast<GtkCssProvider *>(g_object_get_data(cmd->obj, "style_provider"));
    if (provider == nullptr) {
        attach_style_provider(cmd->obj);
        provider = static_cast<GtkCssProvider *>(g_object_get_data(cmd->obj, "style_provider"));
    }
    GtkStyleContext *context = gtk_widget_get_style_context(GTK_WIDGET(cmd->obj));
    gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(provider));
    gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), widget_style_priority);
    load_css(provider, cmd->data);
    // Sizes are checked as the styles compute them (units, em of em of a
    // parent), before any text is laid out with them.
    if (largest_font_size(GTK_WIDGET(cmd->obj)) > max_font_pixels) {
        load_css(provider, static_cast<const char *>(g_object_get_data(cmd->obj, "style_text")));
        return refuse_because("font sizes above %.0f pixels are refused", max_font_pixels);
    }
    g_object_set_data_full(cmd->obj, "style_text", g_strdup(cmd->data), g_free);
    return true;
}
