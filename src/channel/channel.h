// The channel as the rest of the program sees it: the line format, the
// reader and the hand-over of its records to the GUI thread, the command
// files and the session log. What a class handler sees is in
// channel/command.h; the reader's own internals are in
// channel/reader_internal.h.
#pragma once

#include "channel/command.h"

// Line format.
size_t read_buf(FILE *stream, char *&buf, size_t &capacity);
bool input_at_eof(FILE *stream);
void forget_input(FILE *stream);
// A text escaped as on the channels (line feed and backslash), for quoting
// data inside a message that must stay one line.
std::string escaped_text(const char *text);
// Whether a command line can name the id: the id is all of what the line's
// splitting takes for a name.
bool addressable_id(const char *id);

// Positions recorded by splitting a command line.
struct split_positions {
    int name_start, name_end, action_start, action_end, data_start;
};
split_positions split_command(char *line);
// A text escaped as on the channels (line feed and backslash), for quoting
// data inside a message that must stay one line.
std::string escaped_text(const char *text);
// Whether a command line can name the id: the id is all of what the line's
// splitting takes for a name.
bool addressable_id(const char *id);

// Reader and dispatcher.
void *digest_cmd(info *reader);
// One allocation holds the record and both copies of the line, so a
// command costs one malloc and one free, or none when a block that has
// served an earlier line is reused.
command_data *command_new(info *reader, const char *line, size_t len);
// Runs a record's handler and frees the record.
gboolean run_update(gpointer record);
// Splits a record's working copy into name, action and data and chooses
// its handler; a "load" line reads its command file here.
void resolve_command(info *reader, command_data *record);
void update_main_quit(command_data *);
// The handler of a notification's action, or null. A notification is
// addressed by the name the script gives it, which no object carries.
update_fn notification_handler(const char *action);
// The handler of the exact class of the record's object, from the tables
// of classes; sets the record's class record when one serves it.
update_fn dispatch_handler(command_data *record);
// Queues a record for the GUI thread; records run in the order queued. A
// null record only passes on what hand_over_soon holds back.
void hand_over(command_data *record);
// Attaches the source that runs queued records to the default main context.
void attach_command_queue();
// Wakes a reader blocked on input and makes every reader level return.
void stop_reader();
bool reader_stop_requested();
// Called once before the reader starts, so that stop_reader can wake it.
void prepare_reader_wakeup();

// Session log.
// The name that a report of a failed write gives the log.
void name_log(const char *name);
// Writes out what the log still buffers, at exit, reporting a failure.
void flush_log(FILE *log);
