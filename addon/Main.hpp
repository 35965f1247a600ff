// The add-on's settings store and command hub: one record of settings per kind of
// add-on element, the element queries, the project upkeep and the commands the
// menu and palettes start. There is exactly one instance, gMain.
#pragma once

class Main {
public:
  Main();
  ~Main();

  // ---- Settings store: records, counters, field access, element queries ----

  // ---- Menu and palette commands ----
};

extern Main gMain;
