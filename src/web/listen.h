// The socket the front listens on, taken before anything else runs so that
// no other program can take it between a probe and its use.
#pragma once

#include <string>

// A TCP socket on the address: on the port given, or the first free one
// from 8080 (port is set to the one taken).
int listen_tcp(const std::string &address, int &port);
// A Unix socket of mode 0600 in a directory that no other user can enter.
int listen_unix(const std::string &path);
bool is_loopback(const std::string &address);
