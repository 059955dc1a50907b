// The front: serves the browser in front of the display server, letting
// through only requests that pass the gate, and relays the display's
// WebSocket both ways.
#pragma once

#include "web/gate.h"

#include <string>

struct front;

// Serves on the listening socket, with TLS from the certificate and key
// when given; ends the process with a message when it cannot.
front *start_front(int listen_fd, const gate &g, const std::string &display_socket,
                   const std::string &cert, const std::string &key);
// Says goodbye to every viewer, so that the display server sees them leave.
void close_viewers(front *f);
bool has_viewers(const front *f);
void free_front(front *f);
