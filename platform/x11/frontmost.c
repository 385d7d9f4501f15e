/* The osascript stand-in's answer to the frontmost-application query, in one
 * X connection instead of a shell running xprop twice: the program asks
 * several times a second for as long as it runs.
 *
 * It prints what the stand-in's own query prints: the WM_CLASS class of the
 * active window (the instance when the class is empty), else the name of the
 * process in its _NET_WM_PID, else an empty line. The active window is the
 * window manager's _NET_ACTIVE_WINDOW; without a window manager, the window
 * holding the input focus.
 *
 * Exit status 0 with the answer on standard output; 1 with the stand-in's
 * own message when the display cannot be opened. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

/* The property's reply when it exists with the given format, else NULL. */
static xcb_get_property_reply_t* property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t name, uint8_t format) {
    if (name == XCB_ATOM_NONE) return NULL;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 16), NULL);
    if (r && (r->type == XCB_ATOM_NONE || r->format != format)) {
        free(r);
        r = NULL;
    }
    return r;
}

/* The window with the focus, or the client window around it that a window
 * manager would name: the nearest one upwards that carries WM_STATE, if any. */
static xcb_window_t focused_window(xcb_connection_t* c) {
    xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), NULL);
    if (!f) return XCB_WINDOW_NONE;
    const xcb_window_t focus = f->focus;
    free(f);
    if (focus <= 1) return focus; /* none, or the pointer root */
    const xcb_atom_t wm_state = atom(c, "WM_STATE");
    for (xcb_window_t w = focus; w != XCB_WINDOW_NONE && wm_state != XCB_ATOM_NONE;) {
        xcb_get_property_reply_t* s = property(c, w, wm_state, 32);
        if (s) {
            free(s);
            return w;
        }
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
        if (!t) break;
        w = t->parent == t->root ? XCB_WINDOW_NONE : t->parent;
        free(t);
    }
    return focus;
}

static xcb_window_t active_window(xcb_connection_t* c, xcb_window_t root) {
    xcb_get_property_reply_t* r = property(c, root, atom(c, "_NET_ACTIVE_WINDOW"), 32);
    if (r) {
        xcb_window_t w = XCB_WINDOW_NONE;
        const int known = xcb_get_property_value_length(r) == 4;
        if (known) memcpy(&w, xcb_get_property_value(r), 4);
        free(r);
        if (known) return w;
    }
    return focused_window(c);
}

/* WM_CLASS is the instance and the class, each ended by a NUL. */
static int print_class(const char* bytes, int length) {
    const char* fields[2] = {NULL, NULL};
    int lengths[2] = {0, 0};
    int n = 0;
    const char* part = bytes;
    for (int i = 0; i <= length && n < 2; i++) {
        if (i == length ? part < bytes + length : bytes[i] == '\0') {
            fields[n] = part;
            lengths[n] = (int)(bytes + i - part);
            n++;
            part = bytes + i + 1;
        }
    }
    int pick = n >= 2 && lengths[1] > 0 ? 1 : n >= 1 && lengths[0] > 0 ? 0 : -1;
    if (pick < 0) return 0;
    /* The shell's query loses trailing line feeds to its command substitution;
     * the two answers stay the same. */
    int keep = lengths[pick];
    while (keep > 0 && fields[pick][keep - 1] == '\n') keep--;
    if (keep == 0) return 0;
    fwrite(fields[pick], 1, (size_t)keep, stdout);
    return 1;
}

static int print_process_name(unsigned pid) {
    char path[32];
    snprintf(path, sizeof path, "/proc/%u/comm", pid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    char name[64];
    size_t n = fread(name, 1, sizeof name, f);
    fclose(f);
    while (n > 0 && name[n - 1] == '\n') n--;
    fwrite(name, 1, n, stdout);
    return 1;
}

int main(void) {
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        const char* display = getenv("DISPLAY");
        fprintf(stderr, "execution error: cannot open the X display \"%s\".\n", display ? display : "");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t w = active_window(c, root);
    if (w > 1) {
        int named = 0;
        xcb_get_property_reply_t* cls = property(c, w, XCB_ATOM_WM_CLASS, 8);
        if (cls) {
            named = print_class(xcb_get_property_value(cls), xcb_get_property_value_length(cls));
            free(cls);
        }
        if (!named) {
            xcb_get_property_reply_t* pid = property(c, w, atom(c, "_NET_WM_PID"), 32);
            if (pid) {
                if (xcb_get_property_value_length(pid) >= 4) {
                    unsigned value;
                    memcpy(&value, xcb_get_property_value(pid), 4);
                    print_process_name(value);
                }
                free(pid);
            }
        }
    }
    fputc('\n', stdout);
    xcb_disconnect(c);
    return fflush(stdout) == 0 ? 0 : 1;
}
