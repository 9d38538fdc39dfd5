/* Presses a key through the X server, as a keyboard does, and tells how long
   the given window stays on the screen after it.
     keygone WINDOW KEYSYM [LIMIT_MS]
   Prints the milliseconds from the key going down to the window (or its
   frame) no longer being viewable; with no change within the limit (2000 ms
   by default), prints "still shown" and fails. The key goes up 50 ms after it
   went down, as a person's does; the time runs from its going down. One
   process, so the figure does not hold the start-up of a tool per look. */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static int gone_by_error;

/* A window destroyed meanwhile is gone too. */
static int on_error(Display *display, XErrorEvent *error) {
  (void)display;
  if (error->error_code == BadWindow || error->error_code == BadDrawable) gone_by_error = 1;
  return 0;
}

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int viewable(Display *display, Window window) {
  XWindowAttributes attributes;
  gone_by_error = 0;
  if (!XGetWindowAttributes(display, window, &attributes) || gone_by_error) return 0;
  return attributes.map_state == IsViewable;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: keygone WINDOW KEYSYM [LIMIT_MS]\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "keygone: no X display\n");
    return 2;
  }
  XSetErrorHandler(on_error);
  const Window window = (Window)strtoul(argv[1], NULL, 0);
  const KeySym sym = XStringToKeysym(argv[2]);
  const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  const double limit = argc > 3 ? atof(argv[3]) : 2000;
  if (!code) {
    fprintf(stderr, "keygone: no key %s\n", argv[2]);
    return 2;
  }
  if (!viewable(display, window)) {
    fprintf(stderr, "keygone: window %s is not shown\n", argv[1]);
    return 2;
  }

  const struct timespec step = {0, 2 * 1000 * 1000};
  const double down = now_ms();
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XSync(display, False);
  int up = 0;
  for (;;) {
    const double t = now_ms();
    if (!viewable(display, window)) {
      printf("%.0f\n", t - down);
      break;
    }
    if (!up && t - down >= 50) {
      XTestFakeKeyEvent(display, code, False, CurrentTime);
      XSync(display, False);
      up = 1;
    }
    if (t - down > limit) {
      printf("still shown\n");
      if (!up) XTestFakeKeyEvent(display, code, False, CurrentTime);
      XCloseDisplay(display);
      return 1;
    }
    nanosleep(&step, NULL);
  }
  if (!up) {
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
  XCloseDisplay(display);
  return 0;
}
