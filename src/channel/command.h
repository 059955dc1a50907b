// What a class handler sees: the command record, the ways to refuse it,
// and the readers of its data. The rest of the channel (the reader, the
// hand-over, the line format) is in channel/channel.h.
#pragma once

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <locale.h>
#include <iterator>
#include <cstring>
#include <string>
#include <string_view>

// Writes text with the escapes of the line format, as feedback and saved
// commands carry it.
void fputs_escaped(const char *text, FILE *stream);

// Context of a reader, of a command file's copy of it, and of the wiring
// walk. Feedback callbacks get records named for what they need instead
// (feedback/feedback.h).
struct info {
    FILE *out;            // where feedback lines go
    FILE *in;             // what a reader reads
    FILE *log;            // session log, or null
    GtkBuilder *builder;  // holds every object of the UI description
    const char *txt;      // the UI file name while wiring, else null
};

struct command_data;
using update_fn = void (*)(command_data *);

// One command on its way from the reader to the GUI thread.
struct command_data {
    update_fn fn;         // the class handler
    GObject *obj;         // the addressed object, when found
    char *action;         // points into buf
    char *data;           // points into buf
    char *cmd;            // the decoded line (in the record's block)
    char *buf;            // working copy of cmd, split in place (in the block)
    GType type;           // exact class of obj, or 0
    struct info *info;    // the reader's record (not owned)
    // Why the reader itself refused the line (a command file that does not
    // open); text that lives as long as the process, or null.
    const char *reason = nullptr;
    // The record of the object's exact class, when one serves it.
    const struct class_row *row = nullptr;
    // Where a command file held the line (its name, kept until the file's
    // last command has run, and the line's number), for the complaint.
    const char *file = nullptr;
    unsigned line = 0;
};

// True for the name the builder gives an object that the file left without
// an id: it is nowhere in the file and changes when the file is edited, so
// no command reaches it and no feedback line is written under it.
bool builder_made_name(const char *name);

// Aborts with the out-of-memory report naming the function.
[[noreturn]] void oom_abort(const char *fn, const char *file, int line);
// Aborts with the report of a violated internal assumption.
[[noreturn]] void assumption_abort(const char *fn, const char *file, int line);
#define OOM_ABORT() oom_abort(__func__, __FILE_NAME__, __LINE__)
#define ASSUMPTION_ABORT() assumption_abort(__func__, __FILE_NAME__, __LINE__)

bool streq(const char *a, const char *b);

// The last handler of every command: the actions that any widget (or any
// object) knows, and else the complaint. Every class handler hands on
// what it does not know.
void update_widget(command_data *cmd);

// An activation started by a command and finished later by the toolkit;
// a "ping" or "main_quit" waits until every such activation has finished.
void activation_pending();
void activation_finished();

// Numbers in the "C" locale for the calling thread; what to restore, or null.
locale_t lc_numeric();
void lc_numeric_restore(locale_t saved);

// Switches LC_NUMERIC to "C" for the lifetime of the holder.
struct c_numeric_scope {
    locale_t saved = lc_numeric();
    c_numeric_scope() = default;
    c_numeric_scope(const c_numeric_scope &) = delete;
    c_numeric_scope &operator=(const c_numeric_scope &) = delete;
    ~c_numeric_scope() { lc_numeric_restore(saved); }
};

// A file that a save writes: into a temporary file beside the target, or
// straight into a target that is no regular file (a FIFO, a device). A
// stream that is null means the file cannot be written at all. Until it is
// committed, the target is as it was; a holder that is not committed
// removes its temporary file.
struct saved_file {
    FILE *stream = nullptr;
    int fd = -1;         // what the stream writes to
    int error = 0;       // the first failure, as an errno value
    std::string target;  // the file written, symbolic links followed
    std::string temp;    // the temporary file, or empty when written directly

    explicit saved_file(const char *name);
    ~saved_file();
    saved_file(const saved_file &) = delete;
    saved_file &operator=(const saved_file &) = delete;
    void discard();
};

// Checks every write and the close, syncs, and puts the file in place of
// its target; false when anything failed, with the reason in `error`, and
// the target is then untouched.
bool commit_saved_file(saved_file &file);
// The reasons every save gives, in one wording, when its file cannot be
// opened or cannot be written; false, as refuse_because.
bool refuse_unopened(const saved_file &file);
bool refuse_unwritten(const saved_file &file);

// The refusal path. A handler refuses by returning false, at most after
// saying why; the complaint is written once, by the dispatcher, with a
// reason line made from what the handlers left behind.

// One row of an action table as the complaint names it: the keyword and
// the form of its data ("" for none, null where nobody wrote it down).
struct row_usage {
    const char *action;
    const char *form;
};

// A table of actions that tried the command in hand, so that the complaint
// can name what it knows. Any row type with the fields action and form will do.
struct tried_table {
    const void *rows;
    size_t count;
    row_usage (*usage)(const void *rows, size_t index);
};

// What the handlers found out while they tried the command in hand.
struct refusal {
    char *reason = nullptr;  // the first reason a handler gave (g_free), or null
    tried_table tables[4] = {};
    size_t table_count = 0;
};

// The refusal of the command that runs now; null outside a command. Only
// the GUI thread touches it.
extern refusal *refusal_in_hand;

// Remembers that a table of `count` rows tried the command in hand.
template <typename Row>
void note_tried_rows(const Row *rows, size_t count)
{
    refusal *r = refusal_in_hand;
    if (r == nullptr || r->table_count == std::size(r->tables))
        return;
    r->tables[r->table_count++] = {rows, count, [](const void *all, size_t i) {
        const Row &row = static_cast<const Row *>(all)[i];
        return row_usage{row.action, row.form};
    }};
}

template <typename Row, size_t N>
void note_tried(const Row (&rows)[N])
{
    note_tried_rows(rows, N);
}

// Says why the command in hand is refused, where a handler knows more than
// the form of its data; the first reason given stands. Always false, so a
// handler refuses with `return refuse_because(...)`.
bool refuse_because(const char *format, ...) G_GNUC_PRINTF(1, 2);
// A colour text the toolkit cannot read names itself in the reason; no
// text at all is a fault of form, for the usage to tell. Always false.
bool refuse_unknown_colour(const char *text);

// Writes the complaint about a record with the reason its handlers found.
void complain(command_data *cmd, const char *prefix = "");

// A widget or window larger than any screen takes the toolkit many seconds
// to lay out and paint, freezing the GUI: sizes are bounded far above the
// largest screens.
constexpr int max_widget_size = 16384;

// Data parsing helpers shared by every handler.

// Text a widget may take: valid UTF-8. Anything else is refused with its
// reason, since the toolkit only warns about it and then shows garbage.
bool valid_text(const char *text);

// True when the data is empty or white space only (" %c" converts nothing).
bool is_blank(const char *data);

// A truth value: exactly one number, 0 or 1. A minus sign turns into a huge
// number; read wider than an unsigned int, so that 4294967297 is refused
// rather than wrapped round to 1.
bool scan_truth(const char *data, unsigned *value);

// Reads data with a scanf format that ends in " %c" and accepts it only when
// exactly one conversion per target was made: trailing blanks pass, any
// trailing non-blank character adds a conversion and refuses the data.
template <typename... T>
bool scan_exact(const char *data, const char *format, T *...targets)
{
    char trailing;
    if (data == nullptr)
        return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::sscanf(data, format, targets..., &trailing);
#pragma GCC diagnostic pop
    return n == static_cast<int>(sizeof...(targets));
}

// Floating-point data whose every number is finite: "nan" or "inf" would
// put a widget's adjustment out of its range for good.
template <typename... D>
bool scan_finite(const char *data, const char *format, D *...targets)
{
    return scan_exact(data, format, targets...) && (std::isfinite(*targets) && ...);
}

// Reads the head of data with a scanf format that ends in "%n" and leaves
// what follows it as text: true when every target was converted, and
// `text` then points just past the head.
template <typename... T>
bool scan_head(const char *data, const char *format, const char **text, T *...targets)
{
    int end = -1;
    if (data == nullptr)
        return false;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::sscanf(data, format, targets..., &end);
#pragma GCC diagnostic pop
    if (n != static_cast<int>(sizeof...(targets)) || end < 0)
        return false;
    *text = data + end;
    return true;
}

// The next word of the text at `cursor`, for data whose words only a
// space, a tab or a line feed separates (any other byte belongs to a
// word): false when nothing else is left; else the word, and the cursor
// then rests on the separator behind it, or on the end.
inline bool next_word(const char *&cursor, std::string_view &word)
{
    constexpr const char *separators = " \t\n";
    const char *start = cursor + strspn(cursor, separators);
    if (*start == '\0')
        return false;
    cursor = start + strcspn(start, separators);
    word = std::string_view(start, static_cast<size_t>(cursor - start));
    return true;
}

// Readers of the data of an action that sets one thing (see setter_row):
// each takes the whole data or refuses it.
// Text as it is, when it is valid UTF-8.
inline bool read_text(const char *data, const char **text)
{
    *text = data;
    return valid_text(data);
}

// A file name, taken as it is: the file system decides what it names.
inline bool read_file_name(const char *data, const char **name)
{
    *name = data;
    return true;
}

// One finite number.
inline bool read_number(const char *data, double *value)
{
    return scan_finite(data, "%lf %c", value);
}

// Two finite numbers.
inline bool read_two_numbers(const char *data, double *a, double *b)
{
    return scan_finite(data, "%lf %lf %c", a, b);
}

// Two numbers that make a range; the toolkit refuses a reversed one
// without a word, so it is refused here with the complaint.
inline bool read_range(const char *data, double *min, double *max)
{
    return read_two_numbers(data, min, max) && *min <= *max;
}

// Two whole numbers.
inline bool read_two_ints(const char *data, int *a, int *b)
{
    return scan_exact(data, "%d %d %c", a, b);
}
