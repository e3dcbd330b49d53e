// SPDX-License-Identifier: GPL-3.0-or-later
// The picture-size dialog of the result charts.
#include "ui/platform/ImageOptionsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace sc {

namespace {

constexpr double MillimetresPerInch = 25.4;

const char* FormatName(TImageFormat format)
{
    switch (format) {
    case TImageFormat::Png: return "PNG";
    case TImageFormat::Svg: return "SVG";
    case TImageFormat::Pdf: return "PDF";
    }
    return "";
}

// The parent owns the box, and the object name lets it be found by name. The range is set before
// the value, so a proposal outside the limits is clamped: a proposed width of 20 shows as 50.
QSpinBox* CreateSpinBox(QWidget* parent, const char* name, int minimum, int maximum, int value, const QString& suffix)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

// Chart pixels converted to printed millimetres, to one decimal: 960 px is 960 / 96 = 10 inches,
// which prints as "254.0".
QString Millimetres(int pixels)
{
    return QString::number(double(pixels) / ChartPixelsPerInch * MillimetresPerInch, 'f', 1);
}

} // namespace

// Chart pixels are scaled by dpi / 96 and rounded to the nearest pixel: an 800 px side at 300 dpi
// gives 800 × 3.125 = 2500 PNG pixels.
QSize PngPixelSize(const TImageOptions& options)
{
    const double scale = double(options.dpi) / ChartPixelsPerInch;
    return QSize(int(std::lround(options.size.width() * scale)), int(std::lround(options.size.height() * scale)));
}

bool IsImageMakeable(TImageFormat format, const TImageOptions& options)
{
    const auto within = [](int v, int low, int high) { return v >= low && v <= high; };
    // The resolution is checked for every format, although only a PNG uses it.
    if (!within(options.size.width(), MinImageSide, MaxImageSide) ||
        !within(options.size.height(), MinImageSide, MaxImageSide) || !within(options.dpi, MinImageDpi, MaxImageDpi))
        return false;
    // A vector picture has no pixel count of its own, so only the side and resolution limits apply
    // to it.
    if (format != TImageFormat::Png)
        return true;
    // A PNG can pass the side limits and still be too large: 3000 px at 300 dpi gives 9375 pixels,
    // which is over MaxPngSide.
    const QSize pixels = PngPixelSize(options);
    return pixels.width() <= MaxPngSide && pixels.height() <= MaxPngSide;
}

TImageOptionsDialog::TImageOptionsDialog(QWidget* parent, TImageFormat format, const TImageOptions& proposal)
    : QDialog(parent), format_(format)
{
    setObjectName(QStringLiteral("ImageOptionsDialog"));
    // The title names the format, for example "画像の大きさ (PNG)".
    setWindowTitle(QStringLiteral("画像の大きさ (%1)").arg(QString::fromLatin1(FormatName(format))));
    const QString pixels = QStringLiteral(" px");
    width_ = CreateSpinBox(this, "ImageWidth", MinImageSide, MaxImageSide, proposal.size.width(), pixels);
    height_ = CreateSpinBox(this, "ImageHeight", MinImageSide, MaxImageSide, proposal.size.height(), pixels);
    dpi_ = CreateSpinBox(this, "ImageDpi", MinImageDpi, MaxImageDpi, proposal.dpi, QStringLiteral(" dpi"));
    // A vector picture has no pixels of its own.
    dpi_->setEnabled(format == TImageFormat::Png);
    frame_ = new QCheckBox(QStringLiteral("枠で囲む (上と右にも軸の線)"), this);
    frame_->setObjectName(QStringLiteral("ImageFrame"));
    frame_->setChecked(proposal.frame);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("ImageSummary"));
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("幅(&W):"), width_);
    form->addRow(QStringLiteral("高さ(&H):"), height_);
    form->addRow(QStringLiteral("解像度(&R):"), dpi_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("大きさは画面のピクセルで数えます (96 px = 1 インチ)。"), this));
    layout->addLayout(form);
    layout->addWidget(frame_);
    layout->addWidget(summary_);
    layout->addWidget(buttons_);

    // Each change to a size or the resolution rebuilds the summary and the OK state. The frame box
    // is not connected because the summary does not depend on it.
    for (QSpinBox* box : {width_, height_, dpi_})
        connect(box, &QSpinBox::valueChanged, this, [this] { UpdateSummary(); });
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // This first call makes the summary and the OK button match the proposal before the user
    // changes anything.
    UpdateSummary();
}

TImageOptions TImageOptionsDialog::Options() const
{
    // The options are read live from the boxes, so each value stays within its box's range.
    return {QSize(width_->value(), height_->value()), dpi_->value(), frame_->isChecked()};
}

void TImageOptionsDialog::UpdateSummary()
{
    const TImageOptions options = Options();
    const QString printed =
        QStringLiteral("%1 × %2 mm").arg(Millimetres(options.size.width()), Millimetres(options.size.height()));
    QString text;
    if (format_ == TImageFormat::Png) {
        const QSize png = PngPixelSize(options);
        text = QStringLiteral("PNG: %1 × %2 ピクセル (%3 dpi で %4)")
                   .arg(png.width())
                   .arg(png.height())
                   .arg(options.dpi)
                   .arg(printed);
    } else {
        text = QStringLiteral("%1: %2 (ベクター形式)").arg(QString::fromLatin1(FormatName(format_)), printed);
    }
    // With the boxes' ranges equal to the limits, only PNG pixel size can make this false.
    const bool makeable = IsImageMakeable(format_, options);
    if (!makeable)
        text += QStringLiteral("\n大きすぎます: PNG は 1 辺 %1 ピクセルまでです").arg(MaxPngSide);
    summary_->setText(text);
    // Disabling OK keeps the dialog from being accepted with options that cannot be made.
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(makeable);
}

std::optional<TImageOptions> RunImageOptionsDialog(QWidget* parent, TImageFormat format, const TImageOptions& proposal)
{
    // The dialog lives on the stack. Options are read after exec returns but before the dialog is
    // destroyed.
    TImageOptionsDialog dialog(parent, format, proposal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Options();
}

} // namespace sc
