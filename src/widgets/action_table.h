// The keyword tables of the class records, and the adaptor that makes an
// action that only calls one setter a row of its own.
#pragma once

#include "widgets/widgets.h"
#include <cstddef>
#include <array>
#include <tuple>

// One row of a class handler's table: a keyword, the code that carries it
// out, which answers false when it cannot (the data does not fit this row,
// or the widget cannot take it now: then it may say why with
// refuse_because), and the form of its data, for the complaint's reason.
// Forms name each number or word in capitals, "" is no data at all.
struct action_row {
    const char *action;
    bool (*run)(command_data *cmd);
    const char *form = nullptr;
};

// Tries the rows in order; true when one of them took the command.
template <std::size_t N>
bool run_first_action(command_data *cmd, const action_row (&table)[N])
{
    note_tried(table);
    for (const action_row &row : table)
        if (streq(cmd->action, row.action) && row.run(cmd))
            return true;
    return false;
}

// An action that only reads its data and hands what it read to one setter
// of the addressed widget, written in its row:
//     {.action = "set_text", .run = setter<gtk_label_set_text, read_text>, .form = "TEXT"}
// The reader (a data reader of channel/command.h, scan_truth or is_blank)
// refuses data that does not fit, as any action does. The setter's first
// argument is the widget: the record's class, which dispatch guarantees.
// What the setter answers is not asked.
template <typename R, typename W, typename... A, typename... V>
bool read_then_set(R (*set)(W *, A...), bool (*read)(const char *, V *...), command_data *cmd)
{
    std::tuple<V...> values;
    if (!std::apply([&](V &...v) { return read(cmd->data, &v...); }, values))
        return false;
    std::apply([&](V &...v) { set(reinterpret_cast<W *>(cmd->obj), v...); }, values);
    return true;
}

template <auto set, auto read>
bool setter(command_data *cmd)
{
    return read_then_set(set, read, cmd);
}

// One table that tries the rows of the first, then those of the second:
// a class that takes the actions of another class after its own.
template <std::size_t A, std::size_t B>
constexpr std::array<action_row, A + B> joined(const action_row (&first)[A],
                                               const action_row (&second)[B])
{
    std::array<action_row, A + B> rows{};
    for (std::size_t i = 0; i < A; i++)
        rows[i] = first[i];
    for (std::size_t i = 0; i < B; i++)
        rows[A + i] = second[i];
    return rows;
}
