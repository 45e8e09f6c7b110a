#pragma once

// Everything a page or window needs from the UI library.

#include "ui/container.h"
#include "ui/control.h"
#include "ui/controls.h"
#include "ui/dialog_builder.h"
#include "ui/hotkey.h"
#include "ui/list.h"
#include "ui/menu_wnd.h"
#include "ui/paint_manager.h"
#include "ui/skin_package.h"
#include "ui/ui_defs.h"
#include "ui/window.h"
