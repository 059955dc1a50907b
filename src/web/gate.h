// Who may pass the front: the Host a request names, its token or cookie,
// and for the display's socket the Origin of the page that opens it.
#pragma once

#include <string>
#include <vector>

struct gate {
    std::string token;              // empty: none asked (--no-token)
    std::string session;            // the cookie's value, once the token was shown
    std::string cookie_name;
    std::vector<std::string> names; // host names served, lower case, without port
    std::vector<std::string> proxy_names; // from --host: any port, http or https
    int port = 0;                   // 0: a Unix socket, whose callers pick the port
    bool any_ip_literal = false;    // a wildcard address serves every address it has
    bool tls = false;
};

// What a request shows; empty strings for absent headers.
struct request_view {
    std::string host;
    std::string cookie;
    std::string origin;
    std::string token;      // from the query
    bool has_token = false;
    bool websocket = false;
};

struct verdict {
    std::string refusal;    // empty: it passes
    bool token_shown = false; // passed by the token: the cookie is to be set
};

verdict check_request(const gate &g, const request_view &r);
// The names served for an address (or a Unix socket when it is empty).
gate make_gate(const std::string &address, int port, bool unix_socket,
               const std::vector<std::string> &proxy_names, bool tls);
std::string set_cookie_value(const gate &g);
// A fresh random secret of 128 bits, in hex; "" when the system has none.
std::string random_secret();
// Whether a token supplied by a user is long and plain enough for an address.
bool token_acceptable(const std::string &token);
// Text from a request made fit for one line of a message.
std::string printable(const std::string &text);
