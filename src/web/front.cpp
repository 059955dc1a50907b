// The front's HTTP and WebSocket service on libsoup: the page and its
// script, fetched once from the display server, and one relay per viewer.
#include "web/front.h"

#include "web/children.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A viewer's WebSocket and the display server's, joined. It lives until
// both are closed and no connection is being made.
struct relay {
    // The front whose relays list holds this relay; free_if_done removes it from that list before
    // deleting it.
    front *owner = nullptr;
    // Holds a reference taken in on_websocket; drop clears it when the viewer's side closes.
    SoupWebsocketConnection *browser = nullptr;
    // Null until display_connected succeeds; drop clears it when the display server's side closes.
    SoupWebsocketConnection *display = nullptr;
    // True from on_websocket until display_connected runs. It keeps the relay alive while the
    // asynchronous connect still holds a pointer to it.
    bool connecting = false;
    // Viewer messages that arrive before the display side is open, each with its own reference.
    // display_connected sends them in arrival order; otherwise they are unreffed when the relay is
    // freed.
    std::vector<std::pair<SoupWebsocketDataType, GBytes *>> waiting;
};

} // namespace

// g is the front's own copy of the gate. session reaches only the display server's socket. page
// and script are fetched once at start and served to every viewer. relays lists the live relays
// that has_viewers, close_viewers and free_front walk.
struct front {
    gate g;
    SoupServer *server = nullptr;
    SoupSession *session = nullptr;
    GBytes *page = nullptr;
    GBytes *script = nullptr;
    std::vector<relay *> relays;
};

namespace {

// A null-terminated list. It is the only subprotocol offered to the browser and the one asked of
// the display server.
const char *const protocols[] = {"broadway", nullptr};

// Logs the method, the printable path and the remote host when known, then answers 403 with a
// static body; 14 is the length of "403 Forbidden\n".
void refuse(SoupServerMessage *msg, const char *path, const std::string &why)
{
    const char *from = soup_server_message_get_remote_host(msg);
    fprintf(stderr, "wirepanel-web: refused %s %s%s%s: %s\n", soup_server_message_get_method(msg),
            printable(path).c_str(), from ? " from " : "", from ? from : "", why.c_str());
    soup_server_message_set_status(msg, SOUP_STATUS_FORBIDDEN, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "403 Forbidden\n", 14);
}

// The first value of the named request header, or "" when it is absent, as request_view expects.
std::string header(SoupServerMessage *msg, const char *name)
{
    const char *value = soup_message_headers_get_one(soup_server_message_get_request_headers(msg), name);
    return value ? value : "";
}

// The token comes from the "token" query parameter, and query is null when the address has none.
// websocket is true only for exactly "/socket", which makes check_request also demand a matching
// Origin.
request_view view_of(SoupServerMessage *msg, const char *path, GHashTable *query)
{
    request_view r;
    r.host = header(msg, "Host");
    r.cookie = header(msg, "Cookie");
    r.origin = header(msg, "Origin");
    const char *token = query ? static_cast<const char *>(g_hash_table_lookup(query, "token")) : nullptr;
    r.has_token = token != nullptr;
    r.token = token ? token : "";
    r.websocket = g_str_equal(path, "/socket");
    return r;
}

// Both addresses under which the page is served.
bool is_page(const char *path)
{
    return g_str_equal(path, "/") || g_str_equal(path, "/client.html");
}

// Before anything else: a request that does not pass ends here, and the
// page asked with the token is sent back to itself without it, so that the
// token leaves the address bar and the cookie stands in for it.
void check_early(SoupServer *, SoupServerMessage *msg, const char *path, GHashTable *query,
                 gpointer data)
{
    auto *f = static_cast<front *>(data);
    verdict v = check_request(f->g, view_of(msg, path, query));
    if (!v.refusal.empty())
        return refuse(msg, path, v.refusal);
    // The request passed by cookie, or no token is asked at all, so nothing is added.
    if (!v.token_shown)
        return;
    SoupMessageHeaders *out = soup_server_message_get_response_headers(msg);
    // The cookie is set on any path that showed the right token, including the script and the
    // socket. Only the page paths are also redirected.
    soup_message_headers_append(out, "Set-Cookie", set_cookie_value(f->g).c_str());
    if (is_page(path)) {
        // The Location is relative and has no query: "/" goes to "./" and "/client.html" to
        // "client.html". The browser resolves it against the address it used, so any path prefix
        // in front of the front is kept.
        soup_message_headers_replace(out, "Location", g_str_equal(path, "/") ? "./" : "client.html");
        // The redirect carried the token, so no cache may keep it.
        soup_message_headers_replace(out, "Cache-Control", "no-store");
        soup_server_message_set_status(msg, SOUP_STATUS_SEE_OTHER, nullptr);
    }
}

// Sets the same protective headers on both bodies. The bytes are copied out of the shared GBytes,
// which stays with the front for later requests.
void serve(SoupServerMessage *msg, const char *type, GBytes *body)
{
    SoupMessageHeaders *out = soup_server_message_get_response_headers(msg);
    // Shown in no other page's frame, where a click could be stolen.
    soup_message_headers_replace(out, "Content-Security-Policy", "frame-ancestors 'none'");
    soup_message_headers_replace(out, "X-Frame-Options", "DENY");
    // Keeps the page address out of any request it causes.
    soup_message_headers_replace(out, "Referrer-Policy", "no-referrer");
    soup_message_headers_replace(out, "Cache-Control", "no-store");
    gsize size = 0;
    const void *data = g_bytes_get_data(body, &size);
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(msg, type, SOUP_MEMORY_COPY, static_cast<const char *>(data), size);
}

// The page and its script; the socket is left to the WebSocket handler.
void handle(SoupServer *, SoupServerMessage *msg, const char *path, GHashTable *, gpointer data)
{
    auto *f = static_cast<front *>(data);
    if (g_str_equal(path, "/socket"))
        return;
    const char *method = soup_server_message_get_method(msg);
    // libsoup gives request methods as interned strings, so comparing pointers with
    // SOUP_METHOD_GET and SOUP_METHOD_HEAD is enough here.
    if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD)
        soup_server_message_set_status(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    else if (is_page(path))
        serve(msg, "text/html", f->page);
    else if (g_str_equal(path, "/broadway.js"))
        serve(msg, "text/javascript", f->script);
    else
        soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
}

// A null connection counts as not open, so callers need not test for a missing side.
bool is_open(SoupWebsocketConnection *c)
{
    return c && soup_websocket_connection_get_state(c) == SOUP_WEBSOCKET_STATE_OPEN;
}

// Only an open connection is closed. One that is closing, closed or null is left as it is, so both
// sides can be told to close in any order. A close leads later to that side's "closed" handler.
void close_side(SoupWebsocketConnection *c, gushort code)
{
    if (is_open(c))
        soup_websocket_connection_close(c, code, nullptr);
}

// Disconnects only this relay's handlers first, so no later signal reaches r after it is freed. It
// then releases the reference and sets the pointer to null, which free_if_done reads.
void drop(SoupWebsocketConnection *&c, relay *r)
{
    if (!c)
        return;
    g_signal_handlers_disconnect_by_data(c, r);
    g_object_unref(c);
    c = nullptr;
}

// Frees the relay only when both sides have been dropped and no connect is pending. Otherwise the
// later event that ends the last of these calls it again.
void free_if_done(relay *r)
{
    if (r->browser || r->display || r->connecting)
        return;
    for (auto &[type, bytes] : r->waiting)
        g_bytes_unref(bytes);
    auto &all = r->owner->relays;
    all.erase(std::remove(all.begin(), all.end(), r), all.end());
    delete r;
}

// Forwards each viewer message unchanged and with the same type. While the display side is still
// connecting, the message is queued with an extra reference. Once it is gone and no connect is
// pending, the message is dropped.
void from_browser(SoupWebsocketConnection *, SoupWebsocketDataType type, GBytes *message, gpointer data)
{
    auto *r = static_cast<relay *>(data);
    if (is_open(r->display))
        soup_websocket_connection_send_message(r->display, type, message);
    else if (r->connecting)
        r->waiting.emplace_back(type, g_bytes_ref(message));
}

// Display messages that arrive after the viewer's side is no longer open are dropped.
void from_display(SoupWebsocketConnection *, SoupWebsocketDataType type, GBytes *message, gpointer data)
{
    auto *r = static_cast<relay *>(data);
    if (is_open(r->browser))
        soup_websocket_connection_send_message(r->browser, type, message);
}

// The viewer left: the display server is told, so it stops drawing for it.
void browser_closed(SoupWebsocketConnection *, gpointer data)
{
    auto *r = static_cast<relay *>(data);
    drop(r->browser, r);
    // The display side's "closed" signal then runs display_closed, which finds browser already
    // null and frees the relay.
    close_side(r->display, SOUP_WEBSOCKET_CLOSE_NORMAL);
    // While a connect is still pending, this returns, and display_connected finishes the job.
    free_if_done(r);
}

// The display server let the viewer go, as it does when another one comes.
void display_closed(SoupWebsocketConnection *, gpointer data)
{
    auto *r = static_cast<relay *>(data);
    drop(r->display, r);
    // GOING_AWAY tells the viewer that the far end ended the session.
    close_side(r->browser, SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
    free_if_done(r);
}

// Runs exactly once per on_websocket, whether the connect succeeded or not.
void display_connected(GObject *session, GAsyncResult *result, gpointer data)
{
    auto *r = static_cast<relay *>(data);
    GError *error = nullptr;
    SoupWebsocketConnection *c =
        soup_session_websocket_connect_finish(SOUP_SESSION(session), result, &error);
    // Cleared first so that free_if_done can free the relay on the failure path.
    r->connecting = false;
    if (!c) {
        // By GLib convention, error is set whenever the connection comes back null.
        fprintf(stderr, "wirepanel-web: the display server refused a viewer: %s\n", error->message);
        g_error_free(error);
        close_side(r->browser, SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
        // If the viewer is still there, the relay lives until its "closed" signal. If the viewer
        // already left, the relay is freed now.
        return free_if_done(r);
    }
    r->display = c;
    // A full-screen update is one message, however large.
    soup_websocket_connection_set_max_incoming_payload_size(c, 0);
    g_signal_connect(c, "message", G_CALLBACK(from_display), r);
    g_signal_connect(c, "closed", G_CALLBACK(display_closed), r);
    // The queued messages go out before any newer viewer message. Both run on the same main loop,
    // and from_browser now sends directly.
    for (auto &[type, bytes] : r->waiting) {
        soup_websocket_connection_send_message(c, type, bytes);
        g_bytes_unref(bytes);
    }
    r->waiting.clear();
    // The viewer left while the connect was pending, so the new display side is closed at once.
    // Its "closed" signal then frees the relay.
    if (!r->browser)
        close_side(c, SOUP_WEBSOCKET_CLOSE_NORMAL);
}

// Each accepted viewer gets a new relay and its own WebSocket to the display server.
void on_websocket(SoupServer *, SoupServerMessage *, const char *, SoupWebsocketConnection *conn,
                  gpointer data)
{
    auto *f = static_cast<front *>(data);
    auto *r = new relay;
    r->owner = f;
    // The reference keeps the viewer's connection beyond this handler. drop releases it.
    r->browser = SOUP_WEBSOCKET_CONNECTION(g_object_ref(conn));
    r->connecting = true;
    f->relays.push_back(r);
    g_signal_connect(conn, "message", G_CALLBACK(from_browser), r);
    g_signal_connect(conn, "closed", G_CALLBACK(browser_closed), r);
    // "localhost" only names the request. The session's remote-connectable sends every connection
    // to the display server's Unix socket.
    SoupMessage *msg = soup_message_new("GET", "http://localhost/socket");
    soup_session_websocket_connect_async(f->session, msg, nullptr, const_cast<char **>(protocols),
                                         G_PRIORITY_DEFAULT, nullptr, display_connected, r);
    g_object_unref(msg);
}

// Runs synchronously at start. A transport error or any status but 200 ends the process through
// fail. The caller owns the returned body.
GBytes *fetch(SoupSession *session, const char *uri)
{
    SoupMessage *msg = soup_message_new("GET", uri);
    GError *error = nullptr;
    GBytes *body = soup_session_send_and_read(session, msg, nullptr, &error);
    guint status = soup_message_get_status(msg);
    g_object_unref(msg);
    if (!body)
        fail("fetching %s from the display server: %s\n", uri, error->message);
    if (status != SOUP_STATUS_OK)
        fail("fetching %s from the display server: status %u\n", uri, status);
    return body;
}

// Every request made through this session goes to display_socket, whatever host its address names.
SoupSession *display_session(const std::string &display_socket)
{
    GSocketAddress *address = g_unix_socket_address_new(display_socket.c_str());
    SoupSession *session = soup_session_new_with_options("remote-connectable", address, nullptr);
    g_object_unref(address);
    // Nothing to gain from compressing on a local socket.
    soup_session_remove_feature_by_type(session, SOUP_TYPE_WEBSOCKET_EXTENSION_MANAGER);
    return session;
}

// An empty cert means plain HTTP, and the key path is read only together with a certificate. The
// null server-header sends no Server header.
SoupServer *make_server(const std::string &cert, const std::string &key)
{
    GTlsCertificate *certificate = nullptr;
    GError *error = nullptr;
    if (!cert.empty() &&
        !(certificate = g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error)))
        fail("%s: %s\n", cert.c_str(), error->message);
    SoupServer *server = soup_server_new("server-header", nullptr, "tls-certificate", certificate,
                                         nullptr);
    if (certificate)
        g_object_unref(certificate);
    // Matches the session, which also negotiates no compression.
    soup_server_remove_websocket_extension(server, SOUP_TYPE_WEBSOCKET_EXTENSION_DEFLATE);
    return server;
}

} // namespace

front *start_front(int listen_fd, const gate &g, const std::string &display_socket,
                   const std::string &cert, const std::string &key)
{
    // Page and script are fetched before anything listens, so no viewer can be served without
    // them.
    auto *f = new front;
    f->g = g;
    f->session = display_session(display_socket);
    f->page = fetch(f->session, "http://localhost/");
    f->script = fetch(f->session, "http://localhost/broadway.js");
    f->server = make_server(cert, key);
    // Each path has its own handlers: the socket's are not the page's.
    soup_server_add_early_handler(f->server, nullptr, check_early, f, nullptr);
    // Without this line, check_early would not run for "/socket", which has its own handlers.
    soup_server_add_early_handler(f->server, "/socket", check_early, f, nullptr);
    soup_server_add_handler(f->server, nullptr, handle, f, nullptr);
    soup_server_add_websocket_handler(f->server, "/socket", nullptr, const_cast<char **>(protocols),
                                      on_websocket, f, nullptr);
    GError *error = nullptr;
    // The listening socket passes to the GSocket and so to the server.
    GSocket *socket = g_socket_new_from_fd(listen_fd, &error);
    if (!socket || !soup_server_listen_socket(f->server, socket,
                                              cert.empty() ? SoupServerListenOptions(0)
                                                           : SOUP_SERVER_LISTEN_HTTPS, &error))
        fail("serving: %s\n", error->message);
    g_object_unref(socket);
    return f;
}

// Also counts relays whose viewer has gone while their display side is still closing.
bool has_viewers(const front *f)
{
    return !f->relays.empty();
}

void close_viewers(front *f)
{
    // Iterates over a copy, because a "closed" handler reaching free_if_done erases entries from
    // f->relays. Closing only starts each handshake, and the relays go away as their "closed"
    // signals arrive.
    for (relay *r : std::vector<relay *>(f->relays)) {
        close_side(r->browser, SOUP_WEBSOCKET_CLOSE_GOING_AWAY);
        close_side(r->display, SOUP_WEBSOCKET_CLOSE_NORMAL);
    }
}

void free_front(front *f)
{
    // Frees each relay at once without waiting for closes. drop disconnects the handlers first, so
    // no callback can reach a deleted relay.
    for (relay *r : f->relays) {
        drop(r->browser, r);
        drop(r->display, r);
        for (auto &[type, bytes] : r->waiting)
            g_bytes_unref(bytes);
        delete r;
    }
    // Stops listening and ends the server's connections before the server is released.
    soup_server_disconnect(f->server);
    g_object_unref(f->server);
    g_object_unref(f->session);
    g_bytes_unref(f->page);
    g_bytes_unref(f->script);
    delete f;
}
