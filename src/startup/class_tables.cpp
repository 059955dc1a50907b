// The tables of classes: the class records that every family declares,
// gathered in one list and looked up by exact class for commands and by
// the nearest class for the wiring and "force"; and the actions that every
// widget knows.
#include "startup/class_tables.h"
#include "drawing/drawing.h"
#include "feedback/feedback.h"
#include "widgets/action_table.h"
#include "widgets/class_row.h"
#include "widgets/families.h"
#include "widgets/state.h"

namespace {

// What every widget knows, whatever its class, tried top to bottom after
// the class's own actions.
constexpr action_row widget_actions[] = {
    {.action = "block", .run = generic_block, .form = "0|1"},
    {.action = "set_sensitive", .run = setter<gtk_widget_set_sensitive, scan_truth>, .form = "0|1"},
    {.action = "set_visible", .run = setter<gtk_widget_set_visible, scan_truth>, .form = "0|1"},
    {.action = "set_tooltip_text", .run = generic_set_tooltip_text, .form = "TEXT"},
    {.action = "grab_focus", .run = generic_grab_focus, .form = ""},
    {.action = "set_size_request", .run = generic_set_size_request,
     .form = "[WIDTH HEIGHT] (each -1 to 16384)"},
    {.action = "style", .run = update_widget_style, .form = "CSS"},
    {.action = "force", .run = generic_force, .form = ""},
    {.action = "ping", .run = generic_ping, .form = ""},
    {.action = "ask", .run = generic_ask, .form = ""},
    {.action = "save", .run = generic_save, .form = "FILE"},
    {.action = "snapshot", .run = take_snapshot, .form = "FILE.svg|.pdf|.ps|.eps|.epsf"},
};

// What an object that is not a widget (a store, an adjustment) knows.
constexpr action_row object_actions[] = {
    {.action = "block", .run = generic_block, .form = "0|1"},
};

// Every family's table of class records, each family where its first
// class comes in the order of the classes the manual lists.
const std::span<const class_row> families[] = {
    drawing_area_classes,
    tree_view_classes,
    text_widget_classes,
    text_view_classes,
    container_classes,
    window_classes,
    chooser_classes,
    print_dialog_classes,
    value_widget_classes,
    statusbar_classes,
    socket_classes,
    palette_choice_classes,
    palette_container_classes,
    tree_column_classes,
    tray_classes,
};

// Class records by exact class, made at first use: a command's class is
// looked up once per line, so a flood of lines must not scan the families.
GHashTable *rows_by_type()
{
    static GHashTable *rows = [] {
        GHashTable *table = g_hash_table_new(nullptr, nullptr);
        for (std::span<const class_row> family : families)
            for (const class_row &row : family)
                // A second record of a class would be silently ignored.
                if (!g_hash_table_insert(table, GSIZE_TO_POINTER(row.type()),
                                         const_cast<class_row *>(&row)))
                    ASSUMPTION_ABORT();
        return table;
    }();
    return rows;
}

bool wires(const class_row &row, bool own)
{
    bool wires_anything = row.wire != nullptr || row.links[0].signal != nullptr;
    return wires_anything && (own || row.test == class_test::is_a);
}

void connect_row_links(const class_row &row, GObject *object, FILE *out)
{
    if (row.prepare != nullptr)
        row.prepare(object);
    for (const signal_link &link : row.links) {
        if (link.signal == nullptr)
            break;
        if (link.tag != nullptr)
            connect_tagged(object, link.signal, link.callback, link.tag, out);
        else
            connect_recorded(object, link.signal, link.callback, nullptr);
    }
}

}  // namespace

const class_row *exact_class_row(GType type)
{
    return static_cast<const class_row *>(
        g_hash_table_lookup(rows_by_type(), GSIZE_TO_POINTER(type)));
}

const class_row *nearest_class_row(GType type, bool (*fits)(const class_row &row, bool own))
{
    for (GType t = type; t != 0; t = g_type_parent(t)) {
        const class_row *row = exact_class_row(t);
        if (row != nullptr && fits(*row, t == type))
            return row;
    }
    return nullptr;
}

bool run_row_actions(command_data *cmd, std::span<const action_row> actions)
{
    // A class without actions of its own names none in the complaint.
    if (actions.empty())
        return false;
    note_tried_rows(actions.data(), actions.size());
    for (const action_row &row : actions)
        if (streq(cmd->action, row.action) && row.run(cmd))
            return true;
    return false;
}

void update_by_row(command_data *cmd)
{
    if (!run_row_actions(cmd, cmd->row->actions))
        update_widget(cmd);
}

update_fn dispatch_handler(command_data *record)
{
    GType type = record->type;
    record->row = exact_class_row(type);
    if (record->row == nullptr)
        return update_widget;
    return record->row->handler != nullptr ? record->row->handler : update_by_row;
}

void wire_object_signals(GObject *object, info *wiring)
{
    const class_row *row = nearest_class_row(G_OBJECT_TYPE(object), wires);
    if (row == nullptr)
        return;
    if (row->wire != nullptr)
        row->wire(object, wiring);
    else
        connect_row_links(*row, object, wiring->out);
}

void update_widget(command_data *cmd)
{
    bool taken = GTK_IS_WIDGET(cmd->obj) ? run_first_action(cmd, widget_actions)
                                         : run_first_action(cmd, object_actions);
    if (!taken)
        complain(cmd);
}

// A print dialog runs a main loop of its own, which would hold up the quit
// until a person answered it.
void update_main_quit(command_data *cmd)
{
    if (!is_blank(cmd->data)) {
        refuse_because("main_quit takes no data");
        update_widget(cmd);
        return;
    }
    gtk_main_quit();
    cancel_waiting_dialogs();
}
