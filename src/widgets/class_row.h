// One record per class that wirepanel serves, holding all that the class
// is: how it is matched, what it does with commands, which of its signals
// write feedback, what "force" writes for it, and how it tells and saves
// its state. Each family file declares its classes' records in one table;
// the tables of classes gather those tables in one place.
#pragma once

#include "feedback/feedback.h"
#include "widgets/action_table.h"
#include "widgets/state.h"

#include <span>

struct class_row {
    GType (*type)();
    // Commands always go by the exact class, so that a subclass that no
    // record names gets only what every widget knows. The wiring goes by
    // this test: a record matched is-a also wires every subclass that has
    // no record of its own.
    class_test test = class_test::exactly;

    // Commands: the class's own actions, tried before those of every
    // widget; or, for a class whose commands are not table-shaped, a
    // handler of its own that hands on what it does not know.
    std::span<const action_row> actions = {};
    update_fn handler = nullptr;

    // Wiring at start-up: rules of its own, or links connected in order
    // after prepare.
    void (*wire)(GObject *obj, info *wiring) = nullptr;
    void (*prepare)(GObject *obj) = nullptr;
    signal_link links[4] = {};

    // What "force" writes for a class whose user operation has no
    // activation signal: the line its own signal would write, under this
    // tag. A subclass without a record of its own inherits it.
    const char *force_tag = nullptr;
    void (*force)(GtkWidget *widget, feedback_link *link) = nullptr;

    // The state on request: writes the lines that its feedback would write
    // for the current state (or what a person sees, for a class that writes
    // none), whether or not its handlers are blocked.
    void (*ask)(GObject *obj, FILE *out) = nullptr;
    // The state as commands: writes "ID:ACTION DATA" lines that restore it.
    void (*save)(GObject *obj, const char *id, FILE *out) = nullptr;
};

// The record of an exact class, or null.
const class_row *exact_class_row(GType type);
// The nearest record up a class and its ancestors that `fits`; `own` is
// true for the class itself. Null when none does.
const class_row *nearest_class_row(GType type, bool (*fits)(const class_row &row, bool own));

// Runs a command by its class's record: the record's actions, then those
// of every widget, then the complaint.
void update_by_row(command_data *cmd);

// Tries the record's actions; true when one of them took the command.
bool run_row_actions(command_data *cmd, std::span<const action_row> actions);
