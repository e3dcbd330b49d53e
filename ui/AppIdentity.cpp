// SPDX-License-Identifier: GPL-3.0-or-later
// The application's name, icon and window font.
#include "ui/AppIdentity.h"

#include "resources/SiliconIcon.xpm"

#include "ui/platform/AppPlatform.h"

namespace sc {

namespace {

constexpr int WindowFontPixelSize = 12;

} // namespace

QString ApplicationName() { return QStringLiteral("シリコンキャリア統計"); }

QPixmap ApplicationIcon() { return QPixmap(SiliconIconXpm); }

QFont WindowFont() { return PixelFont(QStringLiteral("ＭＳ Ｐゴシック"), WindowFontPixelSize); }

} // namespace sc
