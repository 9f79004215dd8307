// The main of the Wayland test programs whose tests use widgets; see WaylandTestMain.h.
#include "WaylandTestMain.h"

#include <QApplication>

int main(int argc, char **argv) { return runWaylandTests<QApplication>(argc, argv); }
