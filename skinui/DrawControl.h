// Containers draw their child controls through this call. With the draw log on
// (platform/gdi/DrawLog.h), what the control draws is owned by its name and its rectangle is
// logged as its box.
#pragma once

#include "platform/gdi/AfxGdi.h"

class NaviControl;

void DrawControl(NaviControl& control, CDC* dc);

// The skin entry an image was loaded from, under which the draw log names its drawings.
class NaviBitmap;
void SetDrawLogImageName(const NaviBitmap* image, const CString& name);
void ForgetDrawLogImageName(const NaviBitmap* image);
CString DrawLogImageName(const NaviBitmap* image);
