// CQuickShareDlg lives in its header: the framework's exchange is all it does.
#include "ordertools/QuickShareDlg.h"
