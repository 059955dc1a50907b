// Desktop notifications through the notification service on the session
// bus, addressed by a name that the script chooses: the line's id is the
// notification's name, and its lines come back under that name.
#include "feedback/feedback.h"
#include "widgets/action_table.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr const char *service = "org.freedesktop.Notifications";
constexpr const char *service_path = "/org/freedesktop/Notifications";
// The GUI waits for the service's answer, which comes within milliseconds
// but may take seconds on a loaded machine or while the bus starts the
// service; one that does not answer within this time is taken for none.
constexpr int call_timeout_msec = 10000;

bool notify(command_data *cmd);
bool notify_action(command_data *cmd);
bool notify_close(command_data *cmd);

constexpr action_row notification_actions[] = {
    {.action = "notify", .run = notify,
     .form = "[urgency=low|normal|critical] [timeout=MSEC] [icon=ICON] [--] SUMMARY[\\nBODY]"},
    {.action = "notify_action", .run = notify_action, .form = "KEY LABEL"},
    {.action = "notify_close", .run = notify_close, .form = ""},
};

// What the script has said of one name: the buttons of its next sending,
// the service's id of the notification shown under it (0: none), and of
// the one the script has closed, whose closing the service has yet to tell.
struct notification {
    std::vector<std::pair<std::string, std::string>> buttons;
    guint32 id = 0;
    guint32 closing_id = 0;
};

struct notification_state {
    GDBusConnection *bus = nullptr;
    FILE *out = nullptr;
    std::map<std::string, notification> by_name;
};

notification_state &state()
{
    static notification_state all;
    return all;
}

const char *name_of(command_data *cmd)
{
    return cmd->buf + strspn(cmd->buf, " \t\n\v\f\r");
}

// The name under which the service's id is shown or being closed.
std::map<std::string, notification>::iterator find_id(guint32 id)
{
    auto &names = state().by_name;
    for (auto it = names.begin(); it != names.end(); ++it)
        if (id != 0 && (it->second.id == id || it->second.closing_id == id))
            return it;
    return names.end();
}

const char *close_reason(guint32 code)
{
    switch (code) {
    case 1: return "expired";
    case 2: return "dismissed";
    case 3: return "closed";
    default: return "undefined";
    }
}

// A button chosen, or the notification itself clicked ("default").
void action_invoked(GVariant *parameters)
{
    guint32 id = 0;
    const char *key = nullptr;
    g_variant_get(parameters, "(u&s)", &id, &key);
    auto it = find_id(id);
    if (it == state().by_name.end() || it->second.id != id)
        return;
    if (streq(key, "default"))
        vsend_named_feedback(state().out, it->first.c_str(), "clicked", {});
    else
        vsend_named_feedback(state().out, it->first.c_str(), "action", {key});
}

void notification_closed(GVariant *parameters)
{
    guint32 id = 0, code = 0;
    g_variant_get(parameters, "(uu)", &id, &code);
    auto it = find_id(id);
    if (it == state().by_name.end())
        return;
    // A closing that the script asked for has been told already, whatever
    // reason the service gives.
    notification &n = it->second;
    if (n.closing_id == id) {
        n.closing_id = 0;
        return;
    }
    n.id = 0;
    vsend_named_feedback(state().out, it->first.c_str(), "closed", {close_reason(code)});
}

void service_signal(GDBusConnection *, const char *, const char *, const char *,
                    const char *signal, GVariant *parameters, gpointer)
{
    if (streq(signal, "ActionInvoked") && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)")))
        action_invoked(parameters);
    else if (streq(signal, "NotificationClosed") &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)")))
        notification_closed(parameters);
}

// The session bus at the first notification, never before: a script that
// sends none never touches D-Bus. A bus that goes away must not end the GUI.
GDBusConnection *session_bus()
{
    notification_state &all = state();
    if (all.bus != nullptr)
        return all.bus;
    g_autoptr(GError) error = nullptr;
    all.bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (all.bus == nullptr) {
        refuse_because("no session bus: %s", error->message);
        return nullptr;
    }
    g_dbus_connection_set_exit_on_close(all.bus, FALSE);
    g_dbus_connection_signal_subscribe(all.bus, nullptr, service, nullptr, service_path, nullptr,
                                       G_DBUS_SIGNAL_FLAGS_NONE, service_signal, nullptr, nullptr);
    return all.bus;
}

bool refuse_call(const GError *error)
{
    if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
        g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER))
        return refuse_because("no notification service is running on the session bus");
    g_autoptr(GError) plain = g_error_copy(error);
    g_dbus_error_strip_remote_error(plain);
    return refuse_because("the notification service failed: %s", plain->message);
}

// One sending's settings, read from the leading words of the data.
struct sending {
    guchar urgency = 1;
    gint32 timeout = -1;
    std::string icon;
    std::string summary;
    std::string body;
};

bool read_option(std::string_view word, sending &s)
{
    auto value = [&](std::string_view key) { return std::string(word.substr(key.size())); };
    if (word.starts_with("urgency=")) {
        static constexpr const char *levels[] = {"low", "normal", "critical"};
        for (guchar level = 0; level < 3; level++)
            if (value("urgency=") == levels[level]) {
                s.urgency = level;
                return true;
            }
        return refuse_because("the urgency is low, normal or critical");
    }
    if (word.starts_with("timeout=")) {
        std::string text = value("timeout=");
        char *end = nullptr;
        errno = 0;
        long msec = strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || errno != 0 || msec < -1 || msec > INT32_MAX)
            return refuse_because("the time-out is a number of milliseconds, or -1 for the "
                                  "service's own, or 0 for never");
        s.timeout = static_cast<gint32>(msec);
        return true;
    }
    s.icon = value("icon=");
    return true;
}

bool is_option(std::string_view word)
{
    return word.starts_with("urgency=") || word.starts_with("timeout=") ||
           word.starts_with("icon=");
}

bool read_sending(const char *data, sending &s)
{
    std::string_view rest = data;
    for (;;) {
        rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
        std::string_view word = rest.substr(0, rest.find_first_of(" \t\n"));
        if (word == "--") {
            rest.remove_prefix(word.size());
            rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
            break;
        }
        if (!is_option(word))
            break;
        if (!read_option(word, s))
            return false;
        rest.remove_prefix(word.size());
    }
    size_t line_end = rest.find('\n');
    s.summary = std::string(rest.substr(0, line_end));
    if (line_end != std::string_view::npos)
        s.body = std::string(rest.substr(line_end + 1));
    if (s.summary.find_first_not_of(" \t") == std::string::npos)
        return refuse_because("a notification needs a summary");
    return true;
}

GVariant *notify_parameters(const sending &s, const notification &n)
{
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    // A click on the notification itself comes back as the action "default".
    g_variant_builder_add(&actions, "s", "default");
    g_variant_builder_add(&actions, "s", "");
    for (const auto &[key, label] : n.buttons) {
        g_variant_builder_add(&actions, "s", key.c_str());
        g_variant_builder_add(&actions, "s", label.c_str());
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(s.urgency));
    const char *app = g_get_prgname() != nullptr ? g_get_prgname() : "wirepanel";
    if (!g_utf8_validate(app, -1, nullptr))
        app = "wirepanel";
    return g_variant_new("(susssasa{sv}i)", app, n.id, s.icon.c_str(), s.summary.c_str(),
                         s.body.c_str(), &actions, &hints, s.timeout);
}

bool notify(command_data *cmd)
{
    sending s;
    if (!valid_text(cmd->data) || !read_sending(cmd->data, s))
        return false;
    GDBusConnection *bus = session_bus();
    if (bus == nullptr)
        return false;
    notification &n = state().by_name[name_of(cmd)];
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        bus, service, service_path, service, "Notify", notify_parameters(s, n),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_msec, nullptr, &error);
    if (reply == nullptr)
        return refuse_call(error);
    state().out = cmd->info->out;
    g_variant_get(reply, "(u)", &n.id);
    n.buttons.clear();
    return true;
}

bool notify_action(command_data *cmd)
{
    const char *data = cmd->data + strspn(cmd->data, " \t");
    size_t key_length = strcspn(data, " \t");
    const char *label = data + key_length + strspn(data + key_length, " \t");
    if (key_length == 0 || *label == '\0' || !valid_text(data))
        return false;
    std::string key(data, key_length);
    if (key == "default")
        return refuse_because("the key default is the click on the notification itself");
    std::string text = label;
    text.erase(text.find_last_not_of(" \t") + 1);
    state().by_name[name_of(cmd)].buttons.emplace_back(key, text);
    return true;
}

bool notify_close(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    auto it = state().by_name.find(name_of(cmd));
    if (it == state().by_name.end() || it->second.id == 0)
        return refuse_because("no notification of that name is shown");
    notification &n = it->second;
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        state().bus, service, service_path, service, "CloseNotification",
        g_variant_new("(u)", n.id), nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_msec,
        nullptr, &error);
    if (reply == nullptr && (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)))
        return refuse_call(error);
    // Told at once, so that it comes before the answer to a later "ping";
    // the service's own signal of it is then passed over. The name is free
    // for a new sending at once.
    if (reply != nullptr)
        n.closing_id = n.id;
    n.id = 0;
    vsend_named_feedback(cmd->info->out, it->first.c_str(), "closed", {"closed"});
    return true;
}

void update_notification(command_data *cmd)
{
    if (!run_first_action(cmd, notification_actions))
        complain(cmd);
}

}  // namespace

update_fn notification_handler(const char *action)
{
    for (const action_row &row : notification_actions)
        if (streq(action, row.action))
            return update_notification;
    return nullptr;
}
