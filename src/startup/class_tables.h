// The tables of classes: which handler carries out an object's commands,
// which signals are wired to feedback at start-up, and what every widget
// knows. The only code that names every family of classes; each family
// declares its classes' records in its own file.
#pragma once

#include "channel/channel.h"

// Connects the object's signals by the record of its class or, where its
// class has none that wires, of the nearest ancestor whose record is
// matched is-a; an object that none wires gets no handler.
void wire_object_signals(GObject *object, info *wiring);
