/* A small X11 window for testing the stand-in tools: it carries the WM_CLASS
 * it is given and reports on standard output, one line each, what reaches it:
 *   window <id>        once it is mapped (decimal id, as xdotool prints it)
 *   focus-in / focus-out
 *   key <modifiers+>key for every key press, e.g. "key ctrl+c"
 * Usage: x11-key-window INSTANCE CLASS [TITLE]
 * Both INSTANCE and CLASS empty: the window gets no WM_CLASS at all. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static void print_key(xcb_key_symbols_t* syms, const xcb_key_press_event_t* ev) {
    xcb_keysym_t sym = xcb_key_symbols_get_keysym(syms, ev->detail, 0);
    /* Modifier keys themselves are noise here: xdotool presses and releases
     * them around every chord. */
    if (sym >= 0xffe1 && sym <= 0xffee) return;
    char mods[32] = "";
    if (ev->state & XCB_MOD_MASK_CONTROL) strcat(mods, "ctrl+");
    if (ev->state & XCB_MOD_MASK_1) strcat(mods, "alt+");
    if (ev->state & XCB_MOD_MASK_SHIFT) strcat(mods, "shift+");
    if (ev->state & XCB_MOD_MASK_4) strcat(mods, "super+");
    if (sym > 0x20 && sym < 0x7f)
        printf("key %s%c\n", mods, (char)sym);
    else
        printf("key %s0x%x\n", mods, (unsigned)sym);
}

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        fprintf(stderr, "usage: x11-key-window INSTANCE CLASS [TITLE]\n");
        return 2;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    const char* instance = argv[1];
    const char* klass = argv[2];
    const char* title = argc > 3 ? argv[3] : klass;

    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "x11-key-window: cannot open the display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    uint32_t values[2] = {screen->white_pixel, XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_FOCUS_CHANGE |
                                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 200, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    if (*instance || *klass) {
        /* WM_CLASS is two NUL-terminated strings back to back. */
        size_t li = strlen(instance), lc = strlen(klass);
        char* cls = malloc(li + lc + 2);
        memcpy(cls, instance, li + 1);
        memcpy(cls + li + 1, klass, lc + 1);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            (uint32_t)(li + lc + 2), cls);
        free(cls);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, (uint32_t)strlen(title),
                        title);
    uint32_t pid = (uint32_t)getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, w);
    xcb_flush(c);

    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(c);
    xcb_generic_event_t* ev;
    while ((ev = xcb_wait_for_event(c)) != NULL) {
        switch (ev->response_type & ~0x80) {
        case XCB_MAP_NOTIFY:
            printf("window %u\n", (unsigned)w);
            break;
        case XCB_FOCUS_IN:
            if (((xcb_focus_in_event_t*)ev)->detail != XCB_NOTIFY_DETAIL_POINTER) printf("focus-in\n");
            break;
        case XCB_FOCUS_OUT:
            if (((xcb_focus_out_event_t*)ev)->detail != XCB_NOTIFY_DETAIL_POINTER) printf("focus-out\n");
            break;
        case XCB_KEY_PRESS:
            print_key(syms, (xcb_key_press_event_t*)ev);
            break;
        case XCB_MAPPING_NOTIFY:
            xcb_refresh_keyboard_mapping(syms, (xcb_mapping_notify_event_t*)ev);
            break;
        default:
            break;
        }
        free(ev);
    }
    xcb_key_symbols_free(syms);
    xcb_disconnect(c);
    return 0;
}
