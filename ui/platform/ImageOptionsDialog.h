// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog that asks how a chart's picture is saved: its width and height
// in the chart's pixels, the resolution of a PNG and whether a frame closes
// the plot; it tells what the file will hold as the values change and
// refuses a PNG larger than can be made.
#pragma once

#include "ui/platform/Chart.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSpinBox;

namespace sc {

// The limits of a picture: each side in the chart's pixels, the resolution,
// and each side of a PNG in its own pixels.
inline constexpr int MinImageSide = 50;
inline constexpr int MaxImageSide = 10000;
inline constexpr int MinImageDpi = 72;
inline constexpr int MaxImageDpi = 1200;
inline constexpr int MaxPngSide = 8000;
// The chart's own pixels per inch: a picture's printed size is its size / 96 inches.
inline constexpr int ChartPixelsPerInch = 96;

// The pixel size of a PNG made with options (size x dpi / 96, rounded).
QSize PngPixelSize(const TImageOptions& options);

// Whether a picture in format can be made with options: sides and resolution
// within the limits above.
bool IsImageMakeable(TImageFormat format, const TImageOptions& options);

class TImageOptionsDialog : public QDialog {
public:
    // The dialog for a picture in format, showing proposal (objectName
    // "ImageOptionsDialog"; its boxes "ImageWidth", "ImageHeight",
    // "ImageDpi" (PNG only), "ImageFrame" and the summary "ImageSummary").
    TImageOptionsDialog(QWidget* parent, TImageFormat format, const TImageOptions& proposal);
    // The options the boxes hold.
    TImageOptions Options() const;

private:
    // The summary line and the OK button follow the boxes.
    void UpdateSummary();

    TImageFormat format_;
    QSpinBox* width_;
    QSpinBox* height_;
    QSpinBox* dpi_;
    QCheckBox* frame_;
    QLabel* summary_;
    QDialogButtonBox* buttons_;
};

// Runs the dialog modally: the options chosen, or nullopt when cancelled.
std::optional<TImageOptions> RunImageOptionsDialog(QWidget* parent, TImageFormat format, const TImageOptions& proposal);

} // namespace sc
