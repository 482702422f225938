#pragma once
// Frames that keep their placement in the current layout.
#include "platform/ui/doc/MDI.h"

class CPersistMDIFrame : public pf::MDIFrameWnd {
};
