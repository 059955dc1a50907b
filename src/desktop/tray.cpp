// Status icons: shown as a StatusNotifierItem on the session bus wherever
// a tray host runs, in the X11 system tray of the status icon itself where
// none does, and where neither exists kept ready for the first that starts.
#include "desktop/desktop.h"
#include "widgets/families.h"

#include <gdk/gdkx.h>
#include <dlfcn.h>
#include <libxml/parser.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

// The toolkit marks the whole status icon class deprecated; serving it is
// this file's purpose.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

constexpr const char *watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char *watcher_path = "/StatusNotifierWatcher";
constexpr const char *item_interface = "org.kde.StatusNotifierItem";

// One status icon: what the script has asked of it, and where it is shown.
struct tray_icon {
    GtkStatusIcon *icon;
    GtkMenu *menu = nullptr;
    std::string id;
    std::string icon_name;
    std::string attention_icon;
    std::string tooltip;
    std::string title;
    bool shown = true;
    bool attention = false;
    // On the session bus: the item's path, and whether a host shows it.
    GDBusConnection *bus = nullptr;
    std::string path;
    bool registered = false;
    bool on_host = false;
    // Until the bus has told whether a watcher runs, the icon stays hidden.
    bool settled = false;
    bool told_no_tray = false;
};

tray_icon *record_of(GObject *icon)
{
    return static_cast<tray_icon *>(g_object_get_data(icon, "tray"));
}

// The status icon of the toolkit lives in the X11 system tray only; on
// any other display its setters complain and it keeps nothing.
bool on_x11()
{
    GdkDisplay *display = gdk_display_get_default();
    return display != nullptr && GDK_IS_X11_DISPLAY(display);
}

// The X11 system tray of other days: a manager owns this selection.
bool xembed_tray_running()
{
    if (!on_x11())
        return false;
    GdkDisplay *display = gdk_display_get_default();
    GdkScreen *screen = gdk_display_get_default_screen(display);
    g_autofree char *selection =
        g_strdup_printf("_NET_SYSTEM_TRAY_S%d", gdk_x11_screen_get_screen_number(screen));
    Atom atom = gdk_x11_get_xatom_by_name_for_display(display, selection);
    return XGetSelectionOwner(GDK_DISPLAY_XDISPLAY(display), atom) != None;
}

const char *status_of(const tray_icon &t)
{
    if (!t.shown)
        return "Passive";
    return t.attention ? "NeedsAttention" : "Active";
}

// Said once per icon, when it is known that nothing shows it.
void tell_if_no_tray(tray_icon &t)
{
    if (!t.settled || t.on_host || t.told_no_tray || xembed_tray_running())
        return;
    t.told_no_tray = true;
    fprintf(stderr, "no tray is running: the status icon %s shows once one starts\n",
            t.id.c_str());
}

// The status icon of the toolkit shows itself only where no host shows
// the item; it embeds itself in an X11 tray whenever one starts.
void show_in_place(tray_icon &t)
{
    if (on_x11()) {
        const std::string &name = t.attention && !t.attention_icon.empty() ? t.attention_icon
                                                                           : t.icon_name;
        gtk_status_icon_set_from_icon_name(t.icon, name.empty() ? nullptr : name.c_str());
        gtk_status_icon_set_tooltip_text(t.icon, t.tooltip.empty() ? nullptr : t.tooltip.c_str());
        gtk_status_icon_set_title(t.icon, t.title.c_str());
        if (t.settled)
            gtk_status_icon_set_visible(t.icon, t.shown && !t.on_host);
    }
    tell_if_no_tray(t);
}

void emit_item_signal(tray_icon &t, const char *signal, GVariant *parameters = nullptr)
{
    if (t.bus != nullptr && t.registered)
        g_dbus_connection_emit_signal(t.bus, nullptr, t.path.c_str(), item_interface, signal,
                                      parameters, nullptr);
    else if (parameters != nullptr)
        g_variant_unref(g_variant_ref_sink(parameters));
}

// The menu on the bus, exported by the library that the desktops' own
// indicators use; loaded at the first menu, so that it costs nothing else.
struct dbusmenu_library {
    void *(*parse_menu)(GtkWidget *menu);
    void *(*server_new)(const char *path);
    void (*set_root)(void *server, void *root);
};

const dbusmenu_library *dbusmenu()
{
    static const dbusmenu_library *library = [] () -> const dbusmenu_library * {
        void *handle = dlopen("libdbusmenu-gtk3.so.4", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return nullptr;
        auto *l = new dbusmenu_library{
            reinterpret_cast<void *(*)(GtkWidget *)>(
                dlsym(handle, "dbusmenu_gtk_parse_menu_structure")),
            reinterpret_cast<void *(*)(const char *)>(dlsym(handle, "dbusmenu_server_new")),
            reinterpret_cast<void (*)(void *, void *)>(dlsym(handle, "dbusmenu_server_set_root"))};
        if (l->parse_menu == nullptr || l->server_new == nullptr || l->set_root == nullptr) {
            delete l;
            return nullptr;
        }
        return l;
    }();
    return library;
}

std::string menu_path(const tray_icon &t)
{
    return t.path + "/menu";
}

bool export_menu(tray_icon &t)
{
    const dbusmenu_library *library = dbusmenu();
    if (library == nullptr) {
        fprintf(stderr, "the menu of the status icon %s is left out of the tray: "
                        "libdbusmenu-gtk3.so.4 cannot be loaded\n", t.id.c_str());
        return false;
    }
    void *root = library->parse_menu(GTK_WIDGET(t.menu));
    void *server = library->server_new(menu_path(t).c_str());
    library->set_root(server, root);
    g_object_unref(root);
    return true;
}

// The item's interface: what hosts read and call.
constexpr const char *item_xml = R"xml(<node>
<interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="OverlayIconName" type="s" access="read"/>
  <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionIconName" type="s" access="read"/>
  <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
  <property name="AttentionMovieName" type="s" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <method name="ContextMenu">
    <arg name="x" type="i" direction="in"/>
    <arg name="y" type="i" direction="in"/>
  </method>
  <method name="Activate">
    <arg name="x" type="i" direction="in"/>
    <arg name="y" type="i" direction="in"/>
  </method>
  <method name="SecondaryActivate">
    <arg name="x" type="i" direction="in"/>
    <arg name="y" type="i" direction="in"/>
  </method>
  <method name="Scroll">
    <arg name="delta" type="i" direction="in"/>
    <arg name="orientation" type="s" direction="in"/>
  </method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewAttentionIcon"/>
  <signal name="NewOverlayIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
</interface>
</node>)xml";

GDBusInterfaceInfo *item_info()
{
    static GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(item_xml, nullptr);
    return node->interfaces[0];
}

GVariant *no_pixmaps()
{
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

GVariant *item_property(GDBusConnection *, const char *, const char *, const char *,
                        const char *property, GError **, gpointer data)
{
    const tray_icon &t = *static_cast<tray_icon *>(data);
    struct text_property {
        const char *name;
        std::string value;
    };
    const text_property texts[] = {
        {"Category", "ApplicationStatus"}, {"Id", t.id}, {"Title", t.title},
        {"Status", status_of(t)}, {"IconThemePath", ""}, {"IconName", t.icon_name},
        {"OverlayIconName", ""}, {"AttentionIconName", t.attention_icon},
        {"AttentionMovieName", ""},
    };
    for (const text_property &p : texts)
        if (streq(property, p.name))
            return g_variant_new_string(p.value.c_str());
    if (streq(property, "WindowId"))
        return g_variant_new_int32(0);
    if (streq(property, "ItemIsMenu"))
        return g_variant_new_boolean(FALSE);
    if (streq(property, "Menu"))
        return g_variant_new_object_path(t.menu != nullptr && dbusmenu() != nullptr
                                              ? menu_path(t).c_str() : "/NO_DBUSMENU");
    if (streq(property, "ToolTip"))
        return g_variant_new("(s@a(iiay)ss)", t.icon_name.c_str(), no_pixmaps(),
                             t.tooltip.c_str(), "");
    return no_pixmaps();
}

// An activation is the status icon's own, so that its line and "block"
// are the same wherever the icon is shown.
void item_method(GDBusConnection *, const char *, const char *, const char *,
                 const char *method, GVariant *, GDBusMethodInvocation *invocation, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    if (streq(method, "Activate"))
        g_signal_emit_by_name(t->icon, "activate");
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

constexpr GDBusInterfaceVTable item_vtable = {item_method, item_property, nullptr, {}};

void host_answer(GObject *bus, GAsyncResult *result, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    g_autoptr(GVariant) value = nullptr;
    if (reply != nullptr)
        g_variant_get(reply, "(v)", &value);
    // A watcher that cannot tell is taken at its word that it shows items.
    bool host = value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE_BOOLEAN) ||
                g_variant_get_boolean(value);
    t->settled = true;
    t->on_host = t->registered && host;
    show_in_place(*t);
}

void ask_for_host(tray_icon &t)
{
    g_dbus_connection_call(t.bus, watcher_name, watcher_path, "org.freedesktop.DBus.Properties",
                           "Get",
                           g_variant_new("(ss)", watcher_name, "IsStatusNotifierHostRegistered"),
                           G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, host_answer,
                           &t);
}

void registered(GObject *bus, GAsyncResult *result, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    t->registered = reply != nullptr;
    if (t->registered)
        return ask_for_host(*t);
    t->settled = true;
    show_in_place(*t);
}

void watcher_appeared(GDBusConnection *bus, const char *, const char *, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    g_dbus_connection_call(bus, watcher_name, watcher_path, watcher_name,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", t->path.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, registered, t);
}

void watcher_vanished(GDBusConnection *, const char *, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    t->registered = false;
    t->on_host = false;
    t->settled = true;
    show_in_place(*t);
}

void host_registered(GDBusConnection *, const char *, const char *, const char *, const char *,
                     GVariant *, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    if (t->registered)
        ask_for_host(*t);
}

// Each icon is an item of its own, under a path of its own.
std::string item_path()
{
    static unsigned count = 0;
    return "/StatusNotifierItem/" + std::to_string(++count);
}

void bus_ready(GObject *, GAsyncResult *result, gpointer data)
{
    auto *t = static_cast<tray_icon *>(data);
    g_autoptr(GError) error = nullptr;
    t->bus = g_bus_get_finish(result, &error);
    if (t->bus == nullptr) {
        t->settled = true;
        show_in_place(*t);
        return;
    }
    // A bus that goes away leaves the icon in place; it must not end the GUI.
    g_dbus_connection_set_exit_on_close(t->bus, FALSE);
    t->path = item_path();
    g_dbus_connection_register_object(t->bus, t->path.c_str(), item_info(), &item_vtable, t,
                                      nullptr, nullptr);
    if (t->menu != nullptr)
        export_menu(*t);
    g_dbus_connection_signal_subscribe(t->bus, watcher_name, watcher_name,
                                       "StatusNotifierHostRegistered", watcher_path, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, host_registered, t, nullptr);
    g_bus_watch_name_on_connection(t->bus, watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                   watcher_appeared, watcher_vanished, t, nullptr);
}

void pop_up_menu(GtkStatusIcon *icon, guint button, guint time, gpointer data)
{
    gtk_menu_popup(GTK_MENU(data), nullptr, nullptr, gtk_status_icon_position_menu, icon, button,
                   time);
}

struct xml_doc_free {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};

// The properties that the UI file gives the object: the status icon
// keeps them only on X11, so they are read where they are written.
std::map<std::string, std::string> ui_properties(const char *file_name, const std::string &id)
{
    std::map<std::string, std::string> found;
    if (file_name == nullptr)
        return found;
    std::unique_ptr<xmlDoc, xml_doc_free> doc(xmlReadFile(file_name, nullptr, XML_PARSE_NONET));
    xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    auto attribute = [](xmlNode *node, const char *name) {
        xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
        std::string text = value != nullptr ? reinterpret_cast<const char *>(value) : "";
        xmlFree(value);
        return text;
    };
    for (xmlNode *node = root ? root->children : nullptr; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || attribute(node, "id") != id)
            continue;
        for (xmlNode *p = node->children; p != nullptr; p = p->next) {
            if (p->type != XML_ELEMENT_NODE ||
                !streq(reinterpret_cast<const char *>(p->name), "property"))
                continue;
            xmlChar *text = xmlNodeGetContent(p);
            std::string name = attribute(p, "name");
            std::replace(name.begin(), name.end(), '_', '-');
            found[name] = text != nullptr ? reinterpret_cast<const char *>(text) : "";
            xmlFree(text);
        }
    }
    return found;
}

bool truth(const std::string &value)
{
    return value == "1" || g_ascii_strcasecmp(value.c_str(), "true") == 0 ||
           g_ascii_strcasecmp(value.c_str(), "yes") == 0;
}

// The icon keeps what the UI file gives it, hides until it knows where it
// is shown, and finds its menu by its id followed by "_menu".
void wire_status_icon(GObject *obj, info *wiring)
{
    // The record lives as long as the process, like the icon: the bus's
    // callbacks hold it.
    auto *t = new tray_icon();
    t->icon = GTK_STATUS_ICON(obj);
    g_object_set_data(obj, "tray", t);
    t->id = widget_name(obj) != nullptr ? widget_name(obj) : "";
    std::map<std::string, std::string> given = ui_properties(wiring->txt, t->id);
    t->icon_name = given["icon-name"];
    t->tooltip = given["tooltip-text"];
    t->title = given["title"];
    t->shown = !given.contains("visible") || truth(given["visible"]);
    if (on_x11())
        gtk_status_icon_set_visible(t->icon, FALSE);
    GObject *menu = gtk_builder_get_object(wiring->builder, (t->id + "_menu").c_str());
    if (menu != nullptr && GTK_IS_MENU(menu)) {
        t->menu = GTK_MENU(menu);
        g_signal_connect(obj, "popup-menu", G_CALLBACK(pop_up_menu), menu);
    }
    connect_tagged(obj, "activate", G_CALLBACK(send_tag_only), "activate", wiring->out);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, bus_ready, t);
}

// The commands. A status icon that was never wired has no record.
tray_icon *wired(command_data *cmd)
{
    tray_icon *t = record_of(cmd->obj);
    if (t == nullptr)
        refuse_because("the status icon was not wired at start-up");
    return t;
}

bool trimmed_text(command_data *cmd, std::string &text)
{
    if (!valid_text(cmd->data))
        return false;
    text = cmd->data;
    text.erase(0, text.find_first_not_of(" \t"));
    text.erase(text.find_last_not_of(" \t") + 1);
    return true;
}

// An icon name is trimmed and must not be empty; other texts go as given.
bool read_icon_name(command_data *cmd, std::string &name)
{
    return trimmed_text(cmd, name) && !name.empty();
}

bool read_plain_text(command_data *cmd, std::string &text)
{
    if (!valid_text(cmd->data))
        return false;
    text = cmd->data;
    return true;
}

// Each command sets one field, shows the icon where it now belongs and
// tells the host what changed.
template <std::string tray_icon::*field, bool (*read)(command_data *, std::string &),
          const char *signal>
bool set_text_field(command_data *cmd)
{
    tray_icon *t = wired(cmd);
    std::string value;
    if (t == nullptr || !read(cmd, value))
        return false;
    t->*field = value;
    show_in_place(*t);
    emit_item_signal(*t, signal);
    return true;
}

template <bool tray_icon::*flag>
bool set_status_flag(command_data *cmd)
{
    tray_icon *t = wired(cmd);
    unsigned value;
    if (t == nullptr || !scan_truth(cmd->data, &value))
        return false;
    t->*flag = value;
    show_in_place(*t);
    emit_item_signal(*t, "NewStatus", g_variant_new("(s)", status_of(*t)));
    return true;
}

constexpr char new_icon[] = "NewIcon";
constexpr char new_attention_icon[] = "NewAttentionIcon";
constexpr char new_tool_tip[] = "NewToolTip";
constexpr char new_title[] = "NewTitle";

constexpr action_row status_icon_actions[] = {
    {.action = "set_from_icon_name",
     .run = set_text_field<&tray_icon::icon_name, read_icon_name, new_icon>, .form = "ICON"},
    {.action = "set_tooltip_text",
     .run = set_text_field<&tray_icon::tooltip, read_plain_text, new_tool_tip>, .form = "TEXT"},
    {.action = "set_title", .run = set_text_field<&tray_icon::title, read_plain_text, new_title>,
     .form = "TEXT"},
    {.action = "set_visible", .run = set_status_flag<&tray_icon::shown>, .form = "0|1"},
    {.action = "set_attention", .run = set_status_flag<&tray_icon::attention>, .form = "0|1"},
    {.action = "set_attention_icon_name",
     .run = set_text_field<&tray_icon::attention_icon, read_icon_name, new_attention_icon>,
     .form = "ICON"},
};

const class_row classes[] = {
    {.type = gtk_status_icon_get_type, .actions = status_icon_actions, .wire = wire_status_icon},
};

}  // namespace

const std::span<const class_row> tray_classes = classes;

namespace {

// Off X11 the toolkit's status icon has no image to size, and complains
// about it when the UI file gives it an icon; the complaint is about the
// toolkit's own insides and tells the user nothing.
void drop_status_icon_complaint(const char *domain, GLogLevelFlags level, const char *message,
                                gpointer)
{
    if (!g_str_has_prefix(message, "gtk_widget_get_scale_factor: assertion"))
        g_log_default_handler(domain, level, message, nullptr);
}

}  // namespace

status_icon_load_scope::status_icon_load_scope()
{
    if (!on_x11())
        handler = g_log_set_handler("Gtk", G_LOG_LEVEL_CRITICAL, drop_status_icon_complaint,
                                    nullptr);
}

status_icon_load_scope::~status_icon_load_scope()
{
    if (handler != 0)
        g_log_remove_handler("Gtk", handler);
}
