// The Broadway display server: started in a private directory, where it
// serves its page and socket on a Unix socket that only the front reaches.
#pragma once

#include <csignal>
#include <string>
#include <sys/types.h>

struct display_server {
    pid_t pid = -1;
    int display = -1;
    std::string dir;    // private, 0700
    std::string socket; // its HTTP socket in dir
    int err_fd = -1;    // the read end of its standard error
};

// Starts broadwayd on a free display; a stop signal meanwhile ends us the
// same way, taking it along.
display_server start_display(const std::string &program, const sigset_t &watched);
// Ends it and removes its directory; what it says while ending is dropped.
void stop_display(display_server &d);
std::string display_name(const display_server &d);
