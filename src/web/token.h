// The token that invites a browser in, and the address that carries it.
#pragma once

#include "web/web_options.h"

#include <string>

// The token a script supplies through a file or the environment, or a
// fresh one; "" with --no-token. The variable is removed from the
// environment, so that no child inherits it.
std::string take_token(const web_options &opt);
// Writes the address to a file of mode 0600, replacing it whole.
void write_url_file(const std::string &path, const std::string &url);
