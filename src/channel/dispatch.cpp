// Chooses the handler of a line: the reader's own actions first, then the
// handler of the exact class of the object that the line names.
#include "channel/reader_internal.h"

#include <cstring>
#include <string_view>

// Copies the line into the working copy and splits that, so cmd stays whole for the complaint;
// returns where the name begins within buf.
const char *split_record(command_data *record)
{
    strcpy(record->buf, record->cmd);
    split_positions p = split_command(record->buf);
    record->action = record->buf + p.action_start;
    record->data = record->buf + p.data_start;
    return record->buf + p.name_start;
}

// Matches only "___object_", one or more digits, then "___": "___object_12___" is true, while
// "___object____" (13 bytes, no digits) fails the size check.
bool builder_made_name(const char *name)
{
    constexpr std::string_view head = "___object_", tail = "___";
    std::string_view id = name != nullptr ? name : "";
    if (id.size() <= head.size() + tail.size() || !id.starts_with(head) || !id.ends_with(tail))
        return false;
    std::string_view number = id.substr(head.size(), id.size() - head.size() - tail.size());
    return number.find_first_not_of("0123456789") == std::string_view::npos;
}

// Reader actions win over any name: main_quit, then a load of a file not already being read, then
// notifications.
void resolve_split(info *reader, command_data *record, const char *name)
{
    if (streq(record->action, "main_quit")) {
        record->fn = update_main_quit;
        return;
    }
    if (streq(record->action, "load") && *record->data && remember_loading_file(record->data)) {
        record->fn = load_command_file(reader, record->data, &record->reason);
        return;
    }
    if (update_fn fn = notification_handler(record->action)) {
        record->fn = fn;
        return;
    }
    // Names the builder made up never resolve, so no line can address an unnamed object.
    record->obj = builder_made_name(name) ? nullptr : gtk_builder_get_object(reader->builder, name);
    if (record->obj == nullptr) {
        record->fn = update_ignore;
        return;
    }
    // The exact type is what dispatch_handler looks up, and what the complaint names.
    record->type = G_OBJECT_TYPE(record->obj);
    record->fn = dispatch_handler(record);
}

void resolve_command(info *reader, command_data *record)
{
    resolve_split(reader, record, split_record(record));
}
