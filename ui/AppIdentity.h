// SPDX-License-Identifier: GPL-3.0-or-later
// How the application presents itself, shared by start-up, the main window
// and the about box: its name, its icon and the window font.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

namespace sc {

// The application's name as the window caption and the about box show it.
QString ApplicationName();

// The 32 x 32, 16-colour picture of the application (window icon and about box).
QPixmap ApplicationIcon();

// The font of every window text that the layout gives no font of its own:
// ＭＳ Ｐゴシック (or its installed substitute) at 12 px.
QFont WindowFont();

} // namespace sc
