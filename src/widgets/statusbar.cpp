// Status bars: each stack operation for the default context, named "0", and
// with the suffix "_id" for a context that the first word of the data names.
#include "widgets/families.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Each class's actions, in the order they are tried.
bool push(command_data *cmd);
bool push_id(command_data *cmd);
bool pop(command_data *cmd);
bool pop_id(command_data *cmd);
bool remove_all(command_data *cmd);
bool remove_all_id(command_data *cmd);

constexpr action_row statusbar_actions[] = {
    {.action = "push", .run = push, .form = "TEXT"},
    {.action = "push_id", .run = push_id, .form = "CONTEXT TEXT"},
    {.action = "pop", .run = pop, .form = ""},
    {.action = "pop_id", .run = pop_id, .form = "CONTEXT"},
    {.action = "remove_all", .run = remove_all, .form = ""},
    {.action = "remove_all_id", .run = remove_all_id, .form = "CONTEXT"},
};

// Room for the context word: as long as the data, so that any word fits.
std::unique_ptr<char[]> word_room(const char *data)
{
    std::unique_ptr<char[]> room(new (std::nothrow) char[strlen(data) + 1]);
    if (!room)
        OOM_ABORT();
    return room;
}

GtkStatusbar *bar(command_data *cmd) { return GTK_STATUSBAR(cmd->obj); }

guint context_id(command_data *cmd, const char *description)
{
    return gtk_statusbar_get_context_id(bar(cmd), description);
}

bool push(command_data *cmd)
{
    if (!valid_text(cmd->data))
        return false;
    gtk_statusbar_push(bar(cmd), context_id(cmd, "0"), cmd->data);
    return true;
}

// The text starts at the first non-blank after the context word.
bool push_id(command_data *cmd)
{
    std::unique_ptr<char[]> word = word_room(cmd->data);
    const char *text;
    if (!scan_head(cmd->data, "%s %n", &text, word.get()) || !valid_text(cmd->data))
        return false;
    gtk_statusbar_push(bar(cmd), context_id(cmd, word.get()), text);
    return true;
}

bool pop(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_statusbar_pop(bar(cmd), context_id(cmd, "0"));
    return true;
}

bool pop_id(command_data *cmd)
{
    std::unique_ptr<char[]> word = word_room(cmd->data);
    if (!scan_exact(cmd->data, "%s %c", word.get()))
        return false;
    gtk_statusbar_pop(bar(cmd), context_id(cmd, word.get()));
    return true;
}

bool remove_all(command_data *cmd)
{
    if (!is_blank(cmd->data))
        return false;
    gtk_statusbar_remove_all(bar(cmd), context_id(cmd, "0"));
    return true;
}

bool remove_all_id(command_data *cmd)
{
    std::unique_ptr<char[]> word = word_room(cmd->data);
    if (!scan_exact(cmd->data, "%s %c", word.get()))
        return false;
    gtk_statusbar_remove_all(bar(cmd), context_id(cmd, word.get()));
    return true;
}

const class_row classes[] = {
    {.type = gtk_statusbar_get_type, .actions = statusbar_actions,
     .ask = ask_statusbar, .save = save_statusbar},
};

}  // namespace

const std::span<const class_row> statusbar_classes = classes;
