// Each widget's own CSS: one provider per widget whose contents every
// "style" command replaces, so a client restyles one widget at a time.
#include "widgets/widgets.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// GTK's priority for application styles: above the theme.
constexpr guint widget_style_priority = 600;

// Pango keeps a font's size in 1024ths of a point in an int, and a size
// beyond it turns negative there; nobody reads a glyph this tall anyway.
// Kept so far below that limit that a font size in em of a parent's size
// at this limit still fits.
constexpr double max_font_pixels = 2000.0;
// The largest number a font declaration takes.
constexpr double max_font_number = 1000.0;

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

// The CSS parser reads numbers as C does, "nan" and "1e308" among them, and
// the toolkit computes the styles, fonts included, before anything could
// look at them. So the numbers are read here first: any of them must be
// finite, and those of a font declaration no larger than a font is.
// Colours written with "#" are no numbers.
bool css_numbers_in_range(const char *data)
{
    std::string_view text = data != nullptr ? data : "";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of(";{}", start);
        std::string declaration(text.substr(start, end == text.npos ? text.npos : end - start));
        start = end == text.npos ? text.size() : end + 1;
        bool font = declaration.substr(0, declaration.find(':')).find("font") != std::string::npos;
        for (size_t i = 0; i < declaration.size(); i++) {
            bool token_start = i == 0 || strchr(" \t\n:,()/", declaration[i - 1]) != nullptr;
            if (!token_start || declaration[i] == '#')
                continue;
            char *after = nullptr;
            double number = g_ascii_strtod(declaration.c_str() + i, &after);
            if (after == declaration.c_str() + i)
                continue;
            if (!std::isfinite(number))
                return refuse_because("numbers in a style must be finite");
            if (font && std::fabs(number) > max_font_number)
                return refuse_because("numbers above %.0f in a font are refused", max_font_number);
        }
    }
    return true;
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
    if (!valid_text(cmd->data) || !css_numbers_in_range(cmd->data))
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
