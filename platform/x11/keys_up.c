/* Waits until no key is down, as the X server sees the keyboard, for the
 * osascript stand-in to call before it sends a keystroke.
 *
 * A user who still holds the shortcut that started a job would add the held
 * keys to the synthesised copy or paste keys, and a held letter starts to
 * repeat, which the program's shortcut grab takes back while the key is
 * down: keys sent then never reach the target. Clipboard tools wait for the
 * keys to be let go before they paste; so does this. The server's key map
 * (QueryKeymap) counts keys held through XTEST too.
 *
 *   x11-keys-up [TIMEOUT_MS]     (default 3000)
 *
 * Exit status 0 once every key is up; 2 when some key was still down when
 * the time ran out; 1 with a message when the display cannot be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <xcb/xcb.h>

enum { POLL_MS = 10 };

static long now_ms(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

/* 1 when some key is down, 0 when none is, -1 when the server did not answer. */
static int some_key_down(xcb_connection_t* c) {
    xcb_query_keymap_reply_t* map = xcb_query_keymap_reply(c, xcb_query_keymap(c), NULL);
    if (!map) return -1;
    int down = 0;
    for (int i = 0; i < 32 && !down; i++) down = map->keys[i] != 0;
    free(map);
    return down;
}

int main(int argc, char** argv) {
    long timeout = 3000;
    if (argc > 2 || (argc == 2 && (timeout = strtol(argv[1], NULL, 10)) < 0)) {
        fputs("usage: x11-keys-up [TIMEOUT_MS]\n", stderr);
        return 1;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        const char* display = getenv("DISPLAY");
        fprintf(stderr, "execution error: cannot open the X display \"%s\".\n", display ? display : "");
        return 1;
    }
    const long deadline = now_ms() + timeout;
    int status;
    for (;;) {
        const int down = some_key_down(c);
        if (down < 0) {
            fputs("execution error: the X server did not answer.\n", stderr);
            status = 1;
            break;
        }
        if (down == 0) {
            status = 0;
            break;
        }
        if (now_ms() >= deadline) {
            status = 2;
            break;
        }
        const struct timespec pause = {0, POLL_MS * 1000000L};
        nanosleep(&pause, NULL);
    }
    xcb_disconnect(c);
    return status;
}
