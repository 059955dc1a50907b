// What only the files of the channel share: the reader's look-ahead, the
// lending of its input to the GUI thread, the blocks of records that have
// run, command files and the log's timing.
#pragma once

#include "channel/channel.h"

// Leaves in the stream exactly the bytes that have not been decoded yet;
// called before anything that may end the reading for good or for a while.
void settle_input(FILE *stream);
// For the GUI thread while the reader lends it the main input: whether the
// reader may lend it now (nothing read ahead is left); one more read of a
// stream that is readable, keeping the start of an unfinished line (the
// bytes read, or -1 when nothing new came and the reader must go on);
// whether a whole line is read ahead; and a position to go back to.
bool input_lendable(FILE *stream);
long refill_input(FILE *stream);
bool input_holds_line(FILE *stream);
// Whether the start of an unfinished line was only peeked at: the pipe then
// stays readable, so polling it cannot tell when the rest comes.
bool input_start_left_in_pipe(FILE *stream);
size_t input_mark(FILE *stream);
void input_rewind(FILE *stream, size_t mark);

// Reader and dispatcher.
extern int reader_depth;
// A block of at least the given size that an earlier record has left to
// the reader, or null (always on the GUI thread).
void *spare_block(size_t bytes);
// Its two steps: splitting the working copy (the name is returned), then
// choosing the handler, for a caller that looks at the action in between.
const char *split_record(command_data *record);
void resolve_split(info *reader, command_data *record, const char *name);
void update_nothing(command_data *);
void update_ignore(command_data *);
// The same as hand_over for a record that more records follow at once (the
// reader has more whole lines in hand); it is queued with them, by the
// next hand_over.
void hand_over_soon(command_data *record);
// Frees a record that has run; on the GUI thread, by way of the reader.
void release_command(command_data *record);
// The reader, about to wait for input, lets the GUI thread read the lines
// that come meanwhile; returns once the GUI thread hands reading back (a
// line it leaves to the reader, or a flood) or shut-down begins.
void lend_reading(info *reader);
void stop_lending();
// On the GUI thread: takes the lines of one read of lent input; false when
// the reader must go on.
bool take_lent_lines(info *reader);
// Blocks the reader until shut-down stops it.
void wait_for_reader_stop();

// Command files.
bool remember_loading_file(const char *name);
// The handler of a "load" line; a file that does not open gives its reason.
update_fn load_command_file(info *reader, const char *name, const char **reason);
// Marks a record read from a command file with the file's name and the
// number of the line; the reader calls it for every line it reads.
void note_place(command_data *record);

// Session log.
void log_msg(FILE *log, const char *line);
// Microseconds from a g_get_monotonic_time reading until now.
long elapsed_usec(gint64 start);

// Most tabs one line of command data may hold; no real text comes near.
constexpr size_t max_tabs_per_line = 1000;
bool tabs_within_bound(const char *text);

// The one complaint about a command that cannot be carried out, then on a
// line of its own, indented, why; the prefix comes first ("" or "missing model/").
void ignore_cmd(GType type, const char *line, const char *reason, const char *prefix = "");
// Why no object has the record's name: the nearest id when one is close.
bool refuse_unknown_name(command_data *cmd);
