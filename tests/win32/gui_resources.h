#pragma once

// What the window leaves behind, measured from outside it: the GDI objects
// and the USER objects (windows) this process holds.

// The GDI objects this process holds. Windows' GetGuiResources tells; Wine's
// (8.0) is a stub that returns 0, so there the live entries of the GDI handle
// table are counted, which Wine keeps as Windows does and maps into the
// process (PEB::GdiSharedHandleTable). Stock objects are left out.
int LiveGdiObjects();

// The USER objects this process holds: GetGuiResources where it tells, else
// (Wine) this thread's windows, top-level and children, which are the USER
// objects a window makes per instance; its classes, icons and cursors are made
// once per process.
int LiveUserObjects();
