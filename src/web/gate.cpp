// The checks of the front, apart from any HTTP machinery so that each can
// be tried on its own.
#include "web/gate.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <sys/random.h>

namespace {

// Folds only ASCII A-Z, whatever the locale; other bytes are kept, so "LocalHost" becomes
// "localhost".
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// Compares in a time that does not tell how much of a guess was right.
bool same_secret(const std::string &a, const std::string &b)
{
    // Only a difference in length returns early, which tells only the length. An empty string
    // never matches, not even another empty one.
    if (a.size() != b.size() || a.empty())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); i++)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// For a bracketed IPv6 address, name keeps the brackets, as the Host header writes it.
struct host_port {
    std::string name;
    int port = -1; // -1: none given
    bool valid = false;
};

// Examples: "[::1]:8080" gives name "[::1]" and port 8080, and "Example.org" gives "example.org"
// with port -1. "[::1", "host:", "a:b:c" and ":80" stay invalid.
host_port split_host(const std::string &host)
{
    host_port h;
    std::string rest;
    if (!host.empty() && host[0] == '[') {
        size_t close = host.find(']');
        if (close == std::string::npos)
            return h;
        h.name = host.substr(0, close + 1);
        rest = host.substr(close + 1);
    } else {
        size_t colon = host.find(':');
        h.name = host.substr(0, colon);
        rest = colon == std::string::npos ? "" : host.substr(colon);
    }
    if (!rest.empty()) {
        // A colon and one to five digits: at most 6 characters in all.
        if (rest[0] != ':' || rest.size() < 2 || rest.size() > 6 ||
            rest.find_first_not_of("0123456789", 1) != std::string::npos)
            return h;
        h.port = std::stoi(rest.substr(1));
    }
    h.name = lower(h.name);
    h.valid = !h.name.empty();
    return h;
}

// A bracketed name is tried as IPv6 without its brackets. Any other name passes only as dotted
// IPv4, so a bare "::1" is not a literal.
bool is_ip_literal(const std::string &name)
{
    unsigned char buffer[sizeof(in6_addr)];
    if (name.size() > 2 && name.front() == '[' && name.back() == ']')
        return inet_pton(AF_INET6, name.substr(1, name.size() - 2).c_str(), buffer) == 1;
    return inet_pton(AF_INET, name.c_str(), buffer) == 1;
}

// An exact match, so callers compare lower-case names with the lower-case lists.
bool listed(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A name of the address served, with the port served (the scheme's own
// when none is given); behind a Unix socket any port is the caller's.
bool host_served(const gate &g, const host_port &h)
{
    // A proxy name passes whatever port its Host gives.
    if (listed(g.proxy_names, h.name))
        return true;
    if (!listed(g.names, h.name) && !(g.any_ip_literal && is_ip_literal(h.name)))
        return false;
    // Example: a TLS gate on port 8443 refuses Host "localhost", which is taken as port 443, but
    // passes "localhost:8443".
    int port = h.port >= 0 ? h.port : (g.tls ? 443 : 80);
    // Port 0 is a Unix socket, where any port is accepted.
    return g.port == 0 || port == g.port;
}

// The page's own origin is its scheme and the Host it was asked by; behind
// a proxy, which may add TLS, either scheme.
bool origin_matches(const gate &g, const std::string &origin, const std::string &host)
{
    std::string o = lower(origin), h = lower(host);
    // The request counts as proxied when served on a Unix socket or when its Host names one of the
    // proxy names.
    bool proxied = g.port == 0 || listed(g.proxy_names, split_host(host).name);
    if (o == (g.tls ? "https://" : "http://") + h)
        return true;
    return proxied && (o == "http://" + h || o == "https://" + h);
}

// Finds our cookie among those of the header; a non-empty value wins over
// an empty one of the same name.
bool find_cookie(const std::string &header, const std::string &name, std::string &value)
{
    size_t at = 0;
    bool found = false;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        std::string pair = header.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? header.size() : end + 1;
        // Only leading spaces are skipped. The name must match exactly, and the value is kept as
        // it stands. Example: "a=1; wirepanel=; wirepanel=abc" yields "abc".
        size_t start = pair.find_first_not_of(' ');
        size_t eq = pair.find('=');
        if (start == std::string::npos || eq == std::string::npos || pair.substr(start, eq - start) != name)
            continue;
        value = pair.substr(eq + 1);
        found = true;
        if (!value.empty())
            return true;
    }
    return found;
}

// A token in the query takes precedence, so a wrong token is refused even alongside a good cookie.
// With no token asked, every request passes and token_shown stays false.
std::string check_credentials(const gate &g, const request_view &r, bool &token_shown)
{
    if (g.token.empty())
        return "";
    if (r.has_token) {
        token_shown = same_secret(r.token, g.token);
        return token_shown ? "" : "wrong token";
    }
    std::string value;
    if (!find_cookie(r.cookie, g.cookie_name, value))
        return "no token or cookie";
    return same_secret(value, g.session) ? "" : "wrong cookie";
}

} // namespace

// Keeps the first 100 bytes and turns control bytes and every byte outside printable ASCII into
// '?'. Since char is compared as signed here, bytes of 0x80 and above count as outside. "..."
// marks a cut.
std::string printable(const std::string &text)
{
    std::string out;
    for (char c : text.substr(0, 100))
        out += c >= 0x20 && c < 0x7f ? c : '?';
    return text.size() > 100 ? out + "..." : out;
}

// The checks run in order: Host, then credentials, then, for the socket, Origin. The first refusal
// found is the one reported.
verdict check_request(const gate &g, const request_view &r)
{
    verdict v;
    host_port h = split_host(r.host);
    if (r.host.empty())
        v.refusal = "no Host";
    else if (!h.valid || !host_served(g, h))
        v.refusal = "Host " + printable(r.host) + " is not served here";
    else
        v.refusal = check_credentials(g, r, v.token_shown);
    if (v.refusal.empty() && r.websocket && r.origin.empty())
        v.refusal = "no Origin";
    else if (v.refusal.empty() && r.websocket && !origin_matches(g, r.origin, r.host))
        v.refusal = "Origin " + printable(r.origin) + " is not this page's";
    // A request can show the right token yet fail on Origin. It then gets no cookie.
    if (!v.refusal.empty())
        v.token_shown = false;
    return v;
}

gate make_gate(const std::string &address, int port, bool unix_socket,
               const std::vector<std::string> &proxy_names, bool tls)
{
    gate g;
    // Port 0 is what host_served and origin_matches read as a Unix socket.
    g.port = unix_socket ? 0 : port;
    g.tls = tls;
    for (const std::string &name : proxy_names)
        g.proxy_names.push_back(lower(name));
    // Browsers share cookies across ports, so a port in the name keeps fronts on different ports
    // of one host apart. Example: port 8080 gives "wirepanel-8080".
    g.cookie_name = unix_socket ? "wirepanel" : "wirepanel-" + std::to_string(port);
    g.names.push_back("localhost");
    if (unix_socket) {
        g.names.insert(g.names.end(), {"127.0.0.1", "[::1]"});
        return g;
    }
    unsigned char a[sizeof(in6_addr)];
    bool v6 = address.find(':') != std::string::npos;
    // The address is taken as numeric, and IPv6 is chosen whenever it contains a colon.
    inet_pton(v6 ? AF_INET6 : AF_INET, address.c_str(), a);
    static const unsigned char any6[16] = {};
    // An all-zero address is the wildcard, which lets any IP literal pass as Host.
    g.any_ip_literal = v6 ? memcmp(a, any6, 16) == 0 : memcmp(a, any6, 4) == 0;
    bool loopback = v6 ? IN6_IS_ADDR_LOOPBACK(reinterpret_cast<in6_addr *>(a)) : a[0] == 127;
    // An address that is neither loopback nor wildcard keeps only its own name, so "localhost" is
    // dropped.
    if (!loopback && !g.any_ip_literal)
        g.names.clear();
    g.names.push_back(lower(v6 ? "[" + address + "]" : address));
    return g;
}

// With no Expires or Max-Age, the cookie lasts for the browser session. Secure is added only with
// TLS.
std::string set_cookie_value(const gate &g)
{
    return g.cookie_name + "=" + g.session + "; Path=/; HttpOnly; SameSite=Strict" +
           (g.tls ? "; Secure" : "");
}

// 16 bytes become 32 lowercase hex characters. A short read also yields "", and errno is left for
// the caller to report.
std::string random_secret()
{
    unsigned char bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes)
        return "";
    std::string hex;
    for (unsigned char b : bytes) {
        hex += "0123456789abcdef"[b >> 4];
        hex += "0123456789abcdef"[b & 15];
    }
    return hex;
}

// At least 22 characters from a 66-character set of letters, digits and "-._~". These need no
// escaping in a URL query.
bool token_acceptable(const std::string &token)
{
    return token.size() >= 22 &&
           token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                   "0123456789-._~") == std::string::npos;
}
