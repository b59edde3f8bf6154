// The application framework in the shape of MFC: the core (AfxCore.h: runtime classes, CWnd, the
// frame, view and document, CWinApp), the dialogs with their templates (Dialog.h) and the framework
// classes of the native controls (AfxControls.h).
#pragma once

#include "platform/window/AfxControls.h"
#include "platform/window/AfxCore.h"
#include "platform/window/Dialog.h"
