// Placeholder until the window table exists: no handle maps to a widget.
#include "platform/wintypes.h"

class QWidget;
QWidget* platformWidgetOf(HWND) { return nullptr; }
