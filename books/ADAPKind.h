#pragma once
// The "ADAP" window kind: the ADAP document, its frames and the window.
#include "shell/controls/WindowKinds.h"

WindowKindFactories AdapKindFactories();
