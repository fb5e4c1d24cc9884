#include "ui/scan_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace lumek {

namespace {

// The zoom's steps; 1 among them, so that + and − come back to 100 %.
constexpr double kZoomSteps[] = {0.1, 0.15, 0.2, 0.25, 0.33, 0.5, 0.67, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6, 8};

// The longest side of an image shown, in device pixels.
constexpr double kLongestSide = 16384;

// The box's scaled copy: `scale` device pixels for each of the image's.
QImage Scaled(const QImage& image, double scale) {
  if (scale == 1) return image;
  const int width = std::max(1, static_cast<int>(std::lround(image.width() * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(image.height() * scale)));
  return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// `rect` cut around `center` to at most `most` of the image's pixels a
// side: a page's strip at a large zoom stays within what a pixmap holds.
QRect Limited(const QRect& rect, const QPoint& center, int most) {
  QRect out = rect;
  if (out.width() > most) {
    out.setLeft(std::clamp(center.x() - most / 2, rect.left(), rect.right() + 1 - most));
    out.setWidth(most);
  }
  if (out.height() > most) {
    out.setTop(std::clamp(center.y() - most / 2, rect.top(), rect.bottom() + 1 - most));
    out.setHeight(most);
  }
  return out;
}

QScrollArea* ImageArea(QLabel* label, QWidget* parent) {
  auto* area = new QScrollArea(parent);
  area->setWidget(label);
  area->setWidgetResizable(false);
  area->setAlignment(Qt::AlignCenter);
  area->setBackgroundRole(QPalette::Dark);
  area->setMinimumHeight(label->fontMetrics().height() * 2);
  return area;
}

}  // namespace

ScanView::ScanView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Scan"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  caption_ = new QLabel(this);
  caption_->setObjectName(QStringLiteral("ScanCaption"));
  layout->addWidget(caption_);

  word_ = new QLabel;
  word_->setObjectName(QStringLiteral("ScanWord"));
  word_area_ = ImageArea(word_, this);
  word_area_->setObjectName(QStringLiteral("ScanWordArea"));
  word_area_->setFocusPolicy(Qt::NoFocus);
  word_area_->setAccessibleName(QStringLiteral("Скан: слово"));
  line_ = new QLabel;
  line_->setObjectName(QStringLiteral("ScanLineImage"));
  line_area_ = ImageArea(line_, this);
  line_area_->setObjectName(QStringLiteral("ScanLine"));
  // Reached with Tab: + and − zoom, the arrows scroll.
  line_area_->setFocusPolicy(Qt::StrongFocus);
  line_area_->setAccessibleName(QStringLiteral("Скан: строка"));
  line_area_->setToolTip(QStringLiteral("Масштаб: Ctrl+колесо, + и − (0 — 100 %)"));
  auto* images = new QHBoxLayout;
  // A wide box (a whole line) leaves the strip three fifths.
  images->addWidget(word_area_, 2);
  images->addWidget(line_area_, 3);
  layout->addLayout(images, 1);
  // The strip keeps room for a line of the scan however the splitter is moved.
  setMinimumHeight(caption_->sizeHint().height() + fontMetrics().height() * 3 +
                   line_area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

  for (QObject* watched : {static_cast<QObject*>(word_area_->viewport()), static_cast<QObject*>(line_area_->viewport()),
                           static_cast<QObject*>(line_area_)})
    watched->installEventFilter(this);
}

bool ScanView::ShowBox(const QString& path, const QRect& box, const QString& caption) {
  if (path != path_) {
    QImageReader reader(path);
    QImage image = reader.read();
    path_ = image.isNull() ? QString() : path;
    page_ = std::move(image);
  }
  const QRect inside = box.intersected(page_.rect());
  if (page_.isNull() || inside.isEmpty()) {
    word_->clear();
    line_->clear();
    return false;
  }
  box_ = inside;
  caption_text_ = caption;
  if (!zoomed_) FitZoom();
  Render();
  return true;
}

void ScanView::FitZoom() {
  // The strip as high as its view (with room for a scroll bar), or about
  // four lines of text before the view has its size; a scan is made
  // smaller to fit, never larger than its pixels.
  const int bar = line_area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int view = line_area_->isVisible() ? line_area_->height() - 2 * line_area_->frameWidth() - bar : 0;
  const double height = view > 0 ? std::max(view, 8) : fontMetrics().height() * 4.0;
  zoom_ = std::clamp(height / (box_.height() * 2.0), kZoomSteps[0], 1.0);
}

QSize ScanView::sizeHint() const {
  return {400, caption_->sizeHint().height() + fontMetrics().height() * 6};
}

void ScanView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!zoomed_ && !page_.isNull() && !box_.isEmpty()) {
    FitZoom();
    Render();
  }
}

void ScanView::SetZoom(double zoom) {
  zoom_ = std::clamp(zoom, kZoomSteps[0], std::end(kZoomSteps)[-1]);
  zoomed_ = true;
  if (!page_.isNull()) Render();
}

void ScanView::ZoomIn() {
  for (const double step : kZoomSteps) {
    if (step > zoom_ * 1.001) {
      SetZoom(step);
      return;
    }
  }
}

void ScanView::ZoomOut() {
  for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it) {
    if (*it < zoom_ * 0.999) {
      SetZoom(*it);
      return;
    }
  }
}

void ScanView::Render() {
  const double dpr = devicePixelRatioF();
  const double scale = zoom_ * dpr;
  caption_->setText(QStringLiteral("%1 · масштаб %2 % (Ctrl+колесо, Ctrl++ / Ctrl+−)")
                        .arg(caption_text_)
                        .arg(std::lround(zoom_ * 100)));

  const int most = std::max(1, static_cast<int>(kLongestSide / scale));
  QImage word = Scaled(page_.copy(Limited(box_, box_.center(), most)), scale);
  word.setDevicePixelRatio(dpr);
  word_->setPixmap(QPixmap::fromImage(word));
  word_->adjustSize();
  const int frame = 2 * word_area_->frameWidth();
  word_area_->setMaximumWidth(word_->width() + frame);

  // The line: the box's rows and half its height above and below, across the page.
  const int pad = std::max(2, box_.height() / 2);
  const QRect rows = Limited(
      QRect(0, box_.y() - pad, page_.width(), box_.height() + 2 * pad).intersected(page_.rect()), box_.center(), most);
  QImage line = Scaled(page_.copy(rows), scale).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&line);
    const double pen = 2 * dpr;
    painter.setPen(QPen(QColor(0xd0, 0, 0), pen));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF((box_.x() - rows.x()) * scale, (box_.y() - rows.y()) * scale, box_.width() * scale,
                            box_.height() * scale)
                         .adjusted(-pen / 2 - 1, -pen / 2 - 1, pen / 2 + 1, pen / 2 + 1));
  }
  line.setDevicePixelRatio(dpr);
  line_->setPixmap(QPixmap::fromImage(line));
  line_->adjustSize();
  // The box in the middle of the strip's view.
  const int center_x = static_cast<int>((box_.center().x() - rows.x()) * zoom_);
  const int center_y = static_cast<int>((box_.center().y() - rows.y()) * zoom_);
  line_area_->ensureVisible(center_x, center_y, line_area_->viewport()->width() / 2,
                            line_area_->viewport()->height() / 2);
}

bool ScanView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      const int delta = wheel->angleDelta().y();
      if (delta > 0) ZoomIn();
      if (delta < 0) ZoomOut();
      return true;
    }
  } else if (watched == line_area_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) == Qt::NoModifier) {
      switch (key->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
          ZoomIn();
          return true;
        case Qt::Key_Minus:
          ZoomOut();
          return true;
        case Qt::Key_0:
          SetZoom(1);
          return true;
        default:
          break;
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace lumek
