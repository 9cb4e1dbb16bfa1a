// The X errors of the program's own Xlib connections. Xlib's own handler ends the process on any error; this
// one notes an error of a watched connection for the thread that waits for its reply (XSync) and hands the
// errors of every other connection to the handler that was there before.
//
//   x11_errors_watch(display);
//   (void)x11_errors_take();                          // forget what came before
//   XGrabKey(display, ...); XSync(display, False);
//   if (x11_errors_take().access_refused) return busy;
//   x11_errors_forget(display);                       // before XCloseDisplay
#pragma once

#include <X11/Xlib.h>

namespace tavro::platform {

// X11Errors: what the watched connections' errors of this thread were since the last take.
struct X11Errors {
  bool any = false;
  bool access_refused = false;  // BadAccess: another client holds what was asked for
};

// x11_errors_watch: notes `display`'s errors from now on (the process's handler is set on the first call).
void x11_errors_watch(Display* display);
// x11_errors_forget: `display` is no longer watched.
void x11_errors_forget(Display* display);
// x11_errors_take: this thread's errors since the last take, and forgets them.
X11Errors x11_errors_take();

}  // namespace tavro::platform
